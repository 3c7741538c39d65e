import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// The General tab: opening at login, updates, and the connection's last error.
PaneForm {
    id: pane

    scrolls: false

    GeneralPaneModel {
        id: general
        environment: AppEnvironment
    }

    PaneSection {
        Column {
            objectName: "loginRow"
            spacing: 10

            SwitchRow {
                width: parent.width
                title: "Open at login"
                detail: "So your AI agent can reach this Mac after a restart. On from the moment you connect."
                isOn: general.loginOn
                set: on => general.setLoginOn(on)

                TandrelSecondaryButtonStyle {
                    objectName: "openLoginItems"
                    visible: general.showsLoginItemsButton
                    text: "Open Login Items…"
                    Accessible.name: "Open Login Items in System Settings"
                    onClicked: general.openLoginItems()
                }
            }
            Notice {
                objectName: "loginError"
                width: parent.width
                visible: general.loginError !== ""
                icon: "exclamationmark.triangle"
                text: general.loginError
                tone: "danger"
            }
        }
    }
    PaneSection {
        Column {
            objectName: "updatesRow"
            spacing: 10

            PaneRow {
                width: parent.width
                lines: ["Updates", general.updatesHelp]

                TandrelSecondaryButtonStyle {
                    objectName: "button.checkForUpdates"
                    visible: general.updatesControl === "check"
                    enabled: general.checkEnabled
                    text: "Check Now"
                    Accessible.name: "Check Now"
                    Accessible.description: "Checks for a new version of Tandrel"
                    onClicked: general.checkNow()
                }
                TandrelSecondaryButtonStyle {
                    objectName: "latestVersionLink"
                    visible: general.updatesControl === "link"
                    text: "Get the Latest Version"
                    Accessible.role: Accessible.Link
                    Accessible.name: "Get the Latest Version"
                    onClicked: general.openLatestVersion()
                }
            }
            Row {
                objectName: "updates.status"
                width: parent.width
                visible: general.statusLine !== ""
                spacing: 8
                Accessible.role: Accessible.StaticText
                Accessible.name: general.statusLine

                Spinner {
                    objectName: "updatesProgress"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: general.checking
                    running: visible
                    width: 16
                    height: 16
                    Accessible.ignored: true
                }
                Text {
                    objectName: "updatesLine"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (general.checking ? 24 : 0)
                    text: general.statusLine
                    textFormat: Text.PlainText
                    font: TandrelFont.text(12)
                    color: TandrelColor.secondaryText
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
            }
        }
    }
    PaneSection {
        objectName: "connectionErrorSection"
        visible: general.bridgeError !== ""

        Notice {
            objectName: "bridgeError"
            icon: "exclamationmark.triangle"
            text: general.bridgeError
            tone: "danger"
        }
    }
}
