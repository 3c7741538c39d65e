import QtQuick
import TandrelDesign
import TandrelWindows

// In place of a pane's form while this Mac is not paired.
Item {
    Column {
        anchors.centerIn: parent
        spacing: 12

        TandrelIconBadge {
            anchors.horizontalCenter: parent.horizontalCenter
            systemName: "link"
            tone: "neutral"
            size: 58
        }
        Text {
            objectName: "notConnectedHeading"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "This Mac isn't connected"
            textFormat: Text.PlainText
            font: TandrelFont.semibold(TandrelFont.role("title", text))
            color: TandrelColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Connect it to your AI agent first."
            textFormat: Text.PlainText
            font: TandrelFont.text(13)
            color: TandrelColor.secondaryText
        }
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: connectButton.width
            height: connectButton.height + 8

            TandrelPrimaryButtonStyle {
                id: connectButton
                objectName: "connect"
                y: 8
                text: "Connect"
                onClicked: connection.press()
            }
        }
    }
    SettingsButtonModel {
        id: connection
        environment: AppEnvironment
        tab: "connection"
    }
}
