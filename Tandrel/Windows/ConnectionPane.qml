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

    Dialog {
        id: confirmation
        objectName: "disconnectConfirmation"
        x: (pane.width - width) / 2
        y: 24
        width: 360
        modal: true
        padding: 20
        title: "Disconnect this Mac?"
        visible: connection.confirmDisconnect
        closePolicy: Popup.CloseOnEscape
        onClosed: connection.confirmDisconnect = false
        background: TandrelCardSurface {
            radius: 14
        }
        header: Text {
            objectName: "disconnectTitle"
            topPadding: 20
            leftPadding: 20
            rightPadding: 20
            text: confirmation.title
            textFormat: Text.PlainText
            font: TandrelFont.style("headline", "semibold", text)
            color: TandrelColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        contentItem: Column {
            spacing: 16

            Text {
                objectName: "disconnectMessage"
                width: confirmation.availableWidth
                text: "Your AI agent can no longer reach this Mac. To connect again you need a new code."
                textFormat: Text.PlainText
                font: TandrelFont.text(13)
                color: TandrelColor.secondaryText
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: 8

                TandrelSecondaryButtonStyle {
                    objectName: "cancelDisconnect"
                    text: "Cancel"
                    onClicked: confirmation.close()
                }
                TandrelDestructiveButtonStyle {
                    objectName: "confirmDisconnect"
                    text: "Disconnect"
                    onClicked: {
                        connection.disconnect();
                        confirmation.close();
                    }
                }
            }
        }
    }
}
