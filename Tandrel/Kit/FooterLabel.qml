import QtQuick
import TandrelDesign

// A footer's symbol beside its secondary 12-point text, which wraps.
Row {
    id: label

    property string icon
    property string text

    spacing: 6

    TandrelSymbol {
        objectName: "footerIcon"
        width: 13
        height: 13
        y: 1
        name: label.icon
        color: TandrelColor.secondaryText
    }
    Text {
        objectName: "footerText"
        width: label.width > 0 ? label.width - 19 : implicitWidth
        text: label.text
        textFormat: Text.PlainText
        font: TandrelFont.text(12)
        color: TandrelColor.secondaryText
        wrapMode: Text.Wrap
    }
}
