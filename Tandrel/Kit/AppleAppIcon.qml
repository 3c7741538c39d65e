import QtQuick

// An installed app's icon by bundle identifier; decoration only.
Image {
    property string bundleID
    property real size: 24
    property bool dimmed: false

    width: size
    height: size
    sourceSize: Qt.size(size * 2, size * 2)
    source: bundleID !== "" ? "image://appleAppIcon/" + bundleID : ""
    smooth: true
    mipmap: true
    opacity: dimmed ? 0.55 : 1
    Accessible.ignored: true
}
