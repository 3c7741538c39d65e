import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// AI agent control: the account's setting for every device, loaded from and saved to the service,
// and this Mac's own pause. Shows, in this order: the way to connect while unpaired, the failure of a
// first load, the loading state, then the form.
Item {
    id: pane

    // A test hands in a model over its own bridge.
    property AgentControlModel control: AgentControlModel {
        environment: AppEnvironment
    }
    readonly property string appName: AppEnvironment.appDisplayName
    // The window's navigation title and subtitle, in every state.
    readonly property string title: "AI agent control"
    readonly property string subtitle: "For every device on your account"

    objectName: "AgentControlPane"

    Component.onCompleted: control.load()

    Loader {
        anchors.fill: parent
        sourceComponent: {
            switch (pane.control.view) {
            case "notConnected":
                return notConnected;
            case "error":
                return loadFailed;
            case "loading":
                return loading;
            default:
                return form;
            }
        }
    }

    Component {
        id: notConnected

        NotConnectedView {
            objectName: "notConnectedView"
        }
    }

    Component {
        id: loadFailed

        Item {
            objectName: "loadFailed"

            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 64, 420)
                spacing: 12

                TandrelSymbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 40
                    height: 40
                    name: "exclamationmark.triangle"
                    color: TandrelColor.secondaryText
                }
                Text {
                    objectName: "emptyTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Couldn't load AI agent control"
                    textFormat: Text.PlainText
                    font: TandrelFont.role("title", text)
                    color: TandrelColor.text
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    objectName: "emptyText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: pane.control.error
                    textFormat: Text.PlainText
                    font: TandrelFont.text(13)
                    color: TandrelColor.secondaryText
                    wrapMode: Text.Wrap
                }
                TandrelSecondaryButtonStyle {
                    objectName: "tryAgain"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Try Again"
                    onClicked: pane.control.load()
                }
            }
        }
    }

    Component {
        id: loading

        Item {
            objectName: "loading"

            Column {
                anchors.centerIn: parent
                spacing: 8

                Spinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: true
                }
                Text {
                    text: "Loading\u2026"
                    textFormat: Text.PlainText
                    font: TandrelFont.text(13)
                    color: TandrelColor.secondaryText
                }
            }
        }
    }

    Component {
        id: form

        Pane {
            objectName: "agentControlForm"
            title: pane.title
            subtitle: pane.subtitle

            PaneSection {
                SwitchRow {
                    title: "Let my AI agents use my Apple apps"
                    detail: pane.control.enabled ? "On for your account." : "Off for your account."
                    info: "Lets the AI agents you connected to " + pane.appName + " use Shortcuts, scripts, app windows and Safari on this Mac, and the same on your iPhone and iPad. You choose what asks you first in your AI agent's settings."
                    isOn: pane.control.enabled
                    switchEnabled: !pane.control.saving
                    set: on => pane.control.setAccountSwitch(on)
                }
                PaneRow {
                    objectName: "limitRow"
                    enabled: !pane.control.saving
                    lines: ["Actions an hour",
                        "Across all your devices. Reads don't count. Used in the last hour: " + pane.control.usedThisHour + "."]

                    Row {
                        spacing: 8

                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4

                            Text {
                                objectName: "limitValue"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 32
                                horizontalAlignment: Text.AlignRight
                                text: pane.control.limit
                                textFormat: Text.PlainText
                                font: TandrelFont.text(13, "medium")
                                color: TandrelColor.text
                            }
                            TandrelSecondaryButtonStyle {
                                objectName: "stepDown"
                                text: "\u2212"
                                enabled: pane.control.limit > 1
                                Accessible.name: "Fewer actions an hour"
                                onClicked: pane.control.stepDown()
                            }
                            TandrelSecondaryButtonStyle {
                                objectName: "stepUp"
                                text: "+"
                                enabled: pane.control.limit < 300
                                Accessible.name: "More actions an hour"
                                onClicked: pane.control.stepUp()
                            }
                        }
                        TandrelPrimaryButtonStyle {
                            objectName: "saveLimit"
                            visible: pane.control.limitChanged
                            text: "Save"
                            onClicked: pane.control.saveLimit()
                        }
                    }
                }
            }
            PaneSection {
                header: "On this Mac"

                PaneRow {
                    objectName: "pauseRow"
                    lines: [pane.control.paused ? "Paused on this Mac" : "On for this Mac",
                        "At most " + pane.control.macHourlyLimit + " changes an hour, one at a time. Never Passwords, Keychain Access, Wallet, Terminal or " + pane.appName + "'s own settings."]

                    Item {
                        implicitWidth: pane.control.paused ? resume.implicitWidth : pause.implicitWidth
                        implicitHeight: pane.control.paused ? resume.implicitHeight : pause.implicitHeight

                        TandrelSecondaryButtonStyle {
                            id: resume
                            objectName: "resume"
                            visible: pane.control.paused
                            text: "Resume"
                            ToolTip.text: "Let AI agents use this Mac again"
                            ToolTip.visible: hovered
                            onClicked: pane.control.setPaused(false)
                        }
                        TandrelDestructiveButtonStyle {
                            id: pause
                            objectName: "pause"
                            visible: !pane.control.paused
                            text: "Pause"
                            ToolTip.text: "Stop all AI agent control on this Mac now, until you resume it"
                            ToolTip.visible: hovered
                            onClicked: pane.control.setPaused(true)
                        }
                    }
                }
            }
            PaneSection {
                objectName: "errorSection"
                visible: pane.control.error !== ""

                Notice {
                    objectName: "errorNotice"
                    icon: "exclamationmark.triangle"
                    text: pane.control.error
                    tone: "danger"
                }
            }
        }
    }
}
