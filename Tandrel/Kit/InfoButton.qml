import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// An info symbol whose press hangs a popover with the text and, when given both a title and an
// action, one button that closes the popover and then runs the action.
Item {
    id: info

    property string text
    property string actionTitle
    property var action: null
    property bool shown: false
    readonly property bool hasAction: actionTitle !== "" && typeof action === "function"

    implicitWidth: 18
    implicitHeight: 18

    onShownChanged: shown ? popover.open() : popover.close()

    AbstractButton {
        objectName: "infoButton"
        anchors.fill: parent
        hoverEnabled: true
        Accessible.name: "More about this"
        ToolTip.text: info.text
        ToolTip.visible: hovered && !info.shown
        contentItem: TandrelSymbol {
            name: "info.circle"
            color: TandrelColor.secondaryText
        }
        background: null
        onClicked: info.shown = !info.shown
    }
    Popover {
        id: popover
        objectName: "popover"
        onClosed: info.shown = false

        contentItem: Column {
            spacing: 12

            Text {
                objectName: "popoverText"
                width: popover.availableWidth
                text: info.text
                textFormat: Text.PlainText
                font: TandrelFont.text(13)
                color: TandrelColor.text
                wrapMode: Text.Wrap
            }
            Loader {
                active: info.hasAction
                visible: active
                sourceComponent: TandrelSecondaryButtonStyle {
                    objectName: "popoverAction"
                    text: info.actionTitle
                    onClicked: {
                        info.shown = false;
                        info.action();
                    }
                }
            }
        }
    }
}
