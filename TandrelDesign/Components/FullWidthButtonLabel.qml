import QtQuick
import TandrelDesign

// A button's label that takes the whole width it is given and at least 34 in height, its text (and
// a symbol before it, when one is named) centred.
Item {
    id: label

    property string text
    property string symbol
    property color color: TandrelColor.text
    property font font: TandrelFont.tracked(TandrelFont.button, TandrelFont.tracking("button"))

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(TandrelSize.buttonHeight, row.implicitHeight)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        TandrelSymbol {
            objectName: "symbol"
            visible: label.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            name: label.symbol
            color: label.color
        }
        Text {
            objectName: "text"
            anchors.verticalCenter: parent.verticalCenter
            text: label.text
            textFormat: Text.PlainText
            font: label.font
            color: label.color
        }
    }
}
