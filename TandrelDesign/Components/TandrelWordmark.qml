import QtQuick
import TandrelDesign

// The product's name as its artwork, in its own colours or, given a tint, in the tint alone. Any
// other name, even one that differs only in case, is set in the display face.
Item {
    id: wordmark

    property string name
    property real size: 17
    property var tint: undefined
    readonly property bool artwork: name === "Tandrel"
    readonly property bool tinted: tint !== undefined && tint !== null

    implicitHeight: artwork ? 0.92 * size : label.implicitHeight
    implicitWidth: artwork ? image.aspectRatio * implicitHeight : label.implicitWidth
    Accessible.role: Accessible.Heading
    Accessible.name: name

    TandrelVectorImage {
        id: image
        objectName: "image"
        visible: wordmark.artwork
        anchors.fill: parent
        source: ":/assets/Wordmark.svg"
        tint: wordmark.tinted ? wordmark.tint : undefined
    }
    Text {
        id: label
        objectName: "text"
        visible: !wordmark.artwork
        text: wordmark.name
        textFormat: Text.PlainText
        font: TandrelFont.display(wordmark.size)
        color: wordmark.tinted ? wordmark.tint : TandrelColor.text
        Accessible.ignored: true
    }
}
