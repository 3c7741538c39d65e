import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// The Connection tab: once paired, this Mac's name with the link's state and the way to disconnect;
// before, the way to connect with a code.
PaneForm {
    id: pane

    readonly property ConnectionPaneModel connection: connection

    scrolls: false

    ConnectionPaneModel {
        id: connection
        environment: AppEnvironment
    }
    // The pane's one pairing attempt, kept while the pane lives.
    PairingDraft {
        id: pairing
        environment: AppEnvironment
        showsCode: true
    }

    PaneSection {
        objectName: "thisMacSection"
        visible: connection.paired
        footer: "Your AI agent can ask this Mac to do the things you turned on. You choose what asks you first in your AI agent's settings."

        PaneRow {
            objectName: "thisMacRow"
            lines: [connection.macName]

            ConnectionBadge {
                objectName: "connectionBadge"
                bridgeState: connection.bridgeState
            }
        }
    }
    PaneSection {
        objectName: "disconnectSection"
        visible: connection.paired

        PaneRow {
            lines: ["Disconnect this Mac", "Your AI agent can no longer reach it."]

            TandrelDestructiveButtonStyle {
                objectName: "disconnect"
                text: "Disconnect…"
                Accessible.name: "Disconnect this Mac"
                onClicked: connection.confirmDisconnect = true
            }
        }
    }
    PaneSection {
        objectName: "connectSection"
        visible: !connection.paired
        header: "Connect this Mac"

        Text {
            objectName: "connectText"
            text: "Ask your AI agent: “Connect my Mac to " + AppEnvironment.appDisplayName
                + ".” It shows an 8-character code. Type it here within 10 minutes."
            textFormat: Text.PlainText
            font: TandrelFont.text(13)
            color: TandrelColor.text
            wrapMode: Text.Wrap
        }
    }
    PairingFields {
        objectName: "pairingFields"
        visible: !connection.paired
        draft: pairing
        connectButton: true
        showsName: true
        submit: () => pairing.startConnect()
    }

    ConfirmationDialog {
        id: confirmation
        objectName: "disconnectConfirmation"
        question: "Disconnect this Mac?"
        message: "Your AI agent can no longer reach this Mac. To connect again you need a new code."
        actionTitle: "Disconnect"
        visible: connection.confirmDisconnect
        titleText.objectName: "disconnectTitle"
        messageText.objectName: "disconnectMessage"
        cancelButton.objectName: "cancelDisconnect"
        actionButton.objectName: "confirmDisconnect"
        onConfirmed: connection.disconnect()
        onClosed: connection.confirmDisconnect = false
    }
}
