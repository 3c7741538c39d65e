import QtQuick
import TandrelDesign

// A small heading above a larger one, in capitals with the eyebrow's wide letter spacing.
Item {
    id: eyebrow

    property string text
    property color color: TandrelColor.secondaryText
    readonly property string shown: text.toLocaleUpperCase()

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.role: Accessible.Heading
    Accessible.name: text

    Text {
        id: label
        objectName: "eyebrow"
        width: eyebrow.width
        text: eyebrow.shown
        textFormat: Text.PlainText
        font: TandrelFont.tracked(TandrelFont.role("eyebrow", eyebrow.shown), TandrelFont.tracking("eyebrow"))
        color: eyebrow.color
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
