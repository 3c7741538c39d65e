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
    opacity: enabled ? 1 : 0.45
    Accessible.name: text
    ToolTip.text: tooltip
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.delay: 600

    background: Item {
        TandrelShape {
            anchors.fill: parent
            radius: height / 2
            fillColor: Qt.alpha(TandrelColor.accent, button.down ? 0.2 : 0.12)
        }
        TandrelShape {
            objectName: "focusRing"
            visible: button.visualFocus
            x: -3
            y: -3
            width: parent.width + 6
            height: parent.height + 6
            radius: height / 2
            strokeWidth: 3
            strokeColor: Qt.alpha(TandrelColor.accent, 0.6)
        }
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
