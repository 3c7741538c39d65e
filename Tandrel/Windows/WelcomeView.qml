import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// The first-run flow: the current step above a footer of the step marks and the primary button.
Item {
    id: view

    readonly property WelcomeViewModel flow: flow
    readonly property PairingDraft draft: flow.pairing

    objectName: "welcomeView"
    implicitWidth: 560
    implicitHeight: 620

    WelcomeViewModel {
        id: flow
        environment: AppEnvironment
    }

    Loader {
        objectName: "stepArea"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        sourceComponent: flow.step === 0 ? connectStep : flow.step === 1 ? chooseStep : permissionsStep
    }

    Item {
        id: footer
        objectName: "footer"
        anchors.bottom: parent.bottom
        width: parent.width
        height: Math.max(dots.height, primary.height) + 48

        StepDots {
            id: dots
            objectName: "stepDots"
            x: 32
            anchors.verticalCenter: parent.verticalCenter
            count: 3
            current: flow.step
        }
        TandrelPrimaryButtonStyle {
            id: primary
            objectName: "onboarding.continue"
            anchors.right: parent.right
            anchors.rightMargin: 32
            anchors.verticalCenter: parent.verticalCenter
            text: flow.primaryTitle
            enabled: flow.primaryEnabled
            Accessible.name: text
            onClicked: flow.advance()
        }
    }
    // The window's default action.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: primary.enabled
        onActivated: flow.advance()
    }

    Component {
        id: connectStep

        Item {
            objectName: "connectStep"

            WelcomeStepHeader {
                id: connectHeader
                spacing: 12
                heading: "Connect your AI agent to your iCloud."
                body: view.draft.showsCode
                    ? "Ask your AI agent, like Claude or ChatGPT: \u201cConnect my Mac to " + AppEnvironment.appDisplayName
                        + ".\u201d It shows an 8-character code. Type it here within 10 minutes."
                    : "Sign in, flip one switch, and the AI agent you already use can work on this Mac for you. Your passkey works with Touch ID or your iPhone."
                bodyFont: TandrelFont.display(15)
            }
            PaneForm {
                anchors.top: connectHeader.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                scrolls: true

                Loader {
                    objectName: "firstSection"
                    width: parent.width - parent.leftPadding - parent.rightPadding
                    sourceComponent: view.draft.showsCode ? codeSection : passkeySection
                }
                PaneSection {
                    rows: [modeRow]

                    property Item modeRow: Column {
                        spacing: 8

                        Text {
                            width: parent.width
                            text: "Off until you turn it on. Never your passwords."
                            textFormat: Text.PlainText
                            font: TandrelFont.text(12)
                            color: TandrelColor.secondaryText
                            wrapMode: Text.Wrap
                        }
                        AbstractButton {
                            objectName: "onboarding.otherWay"
                            enabled: !view.draft.working
                            hoverEnabled: true
                            background: null
                            opacity: enabled ? 1 : 0.45
                            Accessible.name: modeLabel.text
                            contentItem: Text {
                                id: modeLabel
                                text: view.draft.showsCode ? "Sign in with your passkey instead" : "Use a code from your AI agent instead"
                                textFormat: Text.PlainText
                                font: TandrelFont.text(12, "medium")
                                color: TandrelColor.accentText
                            }
                            onClicked: flow.switchMode()
                        }
                    }
                }
            }
        }
    }

    Component {
        id: codeSection

        PairingFields {
            draft: view.draft
            submit: () => flow.advance()
        }
    }

    Component {
        id: passkeySection

        PaneSection {
            visible: view.draft.error !== "" || view.draft.note !== ""
            rows: [message]

            property Item message: Item {
                implicitHeight: view.draft.error !== "" ? passkeyError.implicitHeight : passkeyNote.implicitHeight

                Notice {
                    id: passkeyError
                    objectName: "passkeyError"
                    visible: view.draft.error !== ""
                    width: parent.width
                    icon: "exclamationmark.triangle"
                    text: view.draft.error
                    tone: "danger"
                }
                Text {
                    id: passkeyNote
                    objectName: "passkeyNote"
                    visible: view.draft.error === "" && view.draft.note !== ""
                    width: parent.width
                    text: view.draft.note
                    textFormat: Text.PlainText
                    font: TandrelFont.text(10)
                    color: TandrelColor.secondaryText
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Component {
        id: chooseStep

        Item {
            objectName: "chooseStep"

            WelcomeStepHeader {
                id: chooseHeader
                spacing: 8
                heading: "Flip one switch."
                body: "This lets your AI agent use the apps on this Mac, with Music and TV. You choose what asks you first in your AI agent's settings."
            }
            Notice {
                id: needsAIApp
                objectName: "needsAIAppNotice"
                visible: view.draft.needsAIApp
                anchors.top: chooseHeader.bottom
                anchors.topMargin: 12
                x: 32
                width: parent.width - 64
                icon: "link.badge.plus"
                text: "This Mac is connected. Next, add " + AppEnvironment.appDisplayName
                    + " in the AI agent you already use, like Claude or ChatGPT."
                tone: "accent"
            }
            PaneForm {
                anchors.top: needsAIApp.visible ? needsAIApp.bottom : chooseHeader.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                scrolls: true

                FirstRunChoices {}
            }
        }
    }

    Component {
        id: permissionsStep

        Item {
            objectName: "permissionsStep"

            WelcomeStepHeader {
                id: permissionsHeader
                spacing: 8
                heading: "Allow three things."
                body: "macOS asks once for each. After this, nothing stops your AI agent midway."
            }
            PaneForm {
                anchors.top: permissionsHeader.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                scrolls: true

                MacPermissionRows {
                    footer: "You can change any of these later in System Settings, Privacy & Security."
                }
            }
        }
    }
}
