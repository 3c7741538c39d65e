import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// A pane's toolbar button: its symbol and title on a faint capsule, with a tooltip.
AbstractButton {
    id: button

    property string symbol
    property string tooltip

    padding: 6
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    Accessible.name: text
    ToolTip.text: tooltip
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.delay: 600

    background: TandrelShape {
        radius: height / 2
        fillColor: Qt.alpha(TandrelColor.accent, button.down ? 0.2 : 0.12)
    }
    contentItem: Row {
        spacing: 6

        TandrelSymbol {
            objectName: "toolbarSymbol"
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            name: button.symbol
            color: TandrelColor.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font: TandrelFont.text(13)
            color: TandrelColor.text
        }
    }
}
