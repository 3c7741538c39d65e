import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// The frame every window of the app shares: the ambient background under its content and the
// 13-point text face.
ApplicationWindow {
    id: scene

    default property alias content: body.data

    color: "transparent"
    font: TandrelFont.text(13)

    background: TandrelAmbientBackground {
        objectName: "ambientBackground"
    }

    Item {
        id: body
        anchors.fill: parent
    }
}
