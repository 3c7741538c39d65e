import QtQuick
import QtQuick.Controls.Basic
import QtQml.Models
import QtQuick.Layouts
import TandrelDesign
import TandrelWindows

// The Apple apps segment: a switch for each Apple service with one of its own, Apple Home when it
// can be offered, the paired Apple TVs with the way to forget one, and the Keychain switch.
Pane {
    id: pane

    readonly property AppleAppsPaneModel model: apple

    objectName: "AppleAppsPane"
    title: "Apple apps"
    subtitle: "You choose what asks you first in your AI agent's settings."

    AppleAppsPaneModel {
        id: apple
        environment: AppEnvironment
    }

    // The rows an instantiator made, in order, for a section's card.
    function made(instantiator) {
        const rows = [];
        for (let i = 0; i < instantiator.count; ++i) {
            const row = instantiator.objectAt(i);
            if (row)
                rows.push(row);
        }
        return rows;
    }

    PaneSection {
        id: services
        objectName: "servicesSection"
        footer: "All off until you turn them on. Music, the TV app and Apple TV need no switch: they work whenever Apps and Safari is on."

        readonly property Instantiator made: Instantiator {
            model: apple.serviceRows

            delegate: SwitchRow {
                required property var modelData

                objectName: "serviceRow." + modelData.service
                title: modelData.title
                detail: modelData.detail
                info: modelData.info
                isOn: modelData.on
                appIcon: modelData.iconBundleID
                set: on => apple.setServiceSwitch(modelData.service, on)

                afterText: InfoButton {
                    objectName: "fullDiskAccess"
                    visible: modelData.messages
                    text: apple.messagesNote
                    actionTitle: "Open Full Disk Access\u2026"
                    action: () => AppEnvironment.openPrivacySettings("allFiles")
                }
            }
            onObjectAdded: services.rows = pane.made(services.made)
            onObjectRemoved: services.rows = pane.made(services.made)
        }
    }

    PaneSection {
        objectName: "homeSection"
        visible: apple.homeShown

        SwitchRow {
            objectName: "homeRow"
            title: "Apple Home"
            detail: apple.homeRow.detail
            isOn: apple.homeRow.on
            switchEnabled: apple.homeRow.enabled
            set: on => apple.setAppleHome(on)

            TandrelStatusPill {
                objectName: "homePill"
                text: apple.homeRow.pill
                tone: apple.homeRow.tone
            }
        }
    }

    PaneSection {
        id: paired
        objectName: "pairedSection"
        visible: apple.pairedShown
        header: "Paired Apple TVs"

        readonly property Instantiator made: Instantiator {
            model: apple.pairedAppleTVs.length > 0 ? apple.pairedAppleTVs : [null]

            delegate: Item {
                id: tvRow

                required property var modelData

                objectName: modelData ? "appleTV." + modelData.id : "noAppleTVRow"
                implicitHeight: modelData ? tvLabel.implicitHeight : emptyText.implicitHeight

                Text {
                    id: emptyText
                    objectName: "noAppleTV"
                    visible: !tvRow.modelData
                    width: tvRow.width
                    text: "No Apple TV is paired yet. Ask your AI agent to pair one: the Apple TV shows a 4-digit code, and you tell it to your AI agent."
                    textFormat: Text.PlainText
                    font: TandrelFont.text(13)
                    color: TandrelColor.secondaryText
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    id: tvLabel
                    visible: !!tvRow.modelData
                    width: tvRow.width
                    spacing: 8

                    TandrelSymbol {
                        Layout.alignment: Qt.AlignVCenter
                        implicitWidth: 16
                        implicitHeight: 16
                        name: "appletv"
                        color: TandrelColor.text
                    }
                    Text {
                        objectName: "appleTVName"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        text: tvRow.modelData ? tvRow.modelData.name : ""
                        textFormat: Text.PlainText
                        font: TandrelFont.text(13)
                        color: TandrelColor.text
                        elide: Text.ElideRight
                    }
                    TandrelSecondaryButtonStyle {
                        objectName: "forget"
                        Layout.alignment: Qt.AlignVCenter
                        text: "Forget\u2026"
                        Accessible.description: tvRow.modelData ? tvRow.modelData.name : ""
                        onClicked: apple.askToForget(tvRow.modelData.id)
                    }
                }
            }
            onObjectAdded: paired.rows = pane.made(paired.made)
            onObjectRemoved: paired.rows = pane.made(paired.made)
        }
    }

    PaneSection {
        objectName: "keychainSection"
        header: "Keychain"

        ConfirmedSwitchRow {
            objectName: "keychainRow"
            switchName: "keychain"
            title: "Keychain (passwords)"
            detail: "Sign in with your saved passwords. Your AI agent never sees them."
            info: "Your AI agent can sign in with passwords saved in your login keychain, list their names, and save or change them. It never sees a password: this Mac fills it into one request to that password's exact website and takes it out of the answer. Turning this on needs Touch ID once; after that your AI agent's settings decide whether a use waits for you. Each use shows in Activity."
            isOn: apple.keychainOn
        }
    }

    Connections {
        target: apple
        function onForgettingChanged() {
            apple.forgetShown ? confirmation.open() : confirmation.close();
        }
    }
    ConfirmationDialog {
        id: confirmation
        objectName: "forgetConfirmation"
        question: apple.forgetTitle
        message: "Your AI agent can no longer control it from this Mac. To use it again, pair it once more with the code it shows."
        actionTitle: "Forget"
        titleText.objectName: "forgetTitle"
        cancelButton.objectName: "cancelForget"
        actionButton.objectName: "confirmForget"
        onConfirmed: apple.confirmForget()
        onClosed: apple.cancelForget()
    }
}
