import QtQuick
import TandrelDesign
import TandrelWindows

// Apps and Safari: the app-control switch and, while it is on, what macOS needs for it; the
// Terminal switch; what always asks; and the decisions allowed for good here.
Pane {
    id: pane

    // Bumped by the always-allowed list's Remove, so the list is read again.
    property int refresh: 0
    readonly property string appName: AppEnvironment.appDisplayName
    readonly property bool appControl: AppEnvironment.settings.appControl

    objectName: "AppsPane"
    title: "Apps and Safari"
    subtitle: "Read and work in your apps and Safari"

    AppsPaneModel {
        id: apps
        environment: AppEnvironment
    }

    PaneSection {
        SwitchRow {
            title: "Let your AI agent use apps"
            detail: "Read what an app shows, click and type, and use your Safari tabs."
            info: "Your AI agent can read what an app shows, see a picture of one window, click and type, and use your Safari tabs. You choose what asks you first in your AI agent's settings."
            isOn: pane.appControl
            set: on => AppEnvironment.applySwitch("appControl", on)
        }
    }
    MacPermissionRows {
        objectName: "macosNeeds"
        visible: pane.appControl
        header: "What macOS needs"

        PermissionRow {
            objectName: "screenRecordingRow"
            title: "Screen Recording"
            detail: "For a picture of one window, never the whole screen"
            granted: apps.screenRecording
            allow: () => apps.allowScreenRecording()
        }
        Text {
            objectName: "screenRecordingNote"
            text: "macOS itself asks about once a month whether " + pane.appName
                + " may keep taking pictures of app windows. Choose “Allow For One Month” and it stops asking until next month. "
                + pane.appName + " can't turn that question off. Reading a window as text never asks."
            textFormat: Text.PlainText
            font: TandrelFont.text(12)
            color: TandrelColor.secondaryText
            wrapMode: Text.Wrap
        }
        PaneRow {
            lines: ["Safari", "One Safari setting, to read and click in pages"]

            SafariSetupButton {
                objectName: "safariSetup"
                openSafari: () => apps.openSafari()
            }
        }
        PaneRow {
            lines: ["Apps this Mac controls", "Stop this app controlling another app"]

            TandrelSecondaryButtonStyle {
                objectName: "openAutomation"
                text: "Open Automation\u2026"
                onClicked: AppEnvironment.openPrivacySettings("automation")
            }
        }
    }
    PaneSection {
        ConfirmedSwitchRow {
            objectName: "terminalRow"
            switchName: "terminal"
            title: "Let my AI agent run Terminal commands"
            detail: "Your AI agent can run any command you could type in Terminal, as you. Your AI agent's own settings decide whether a command waits for you. It never gets admin rights, your Keychain or "
                + pane.appName + "'s settings, and it runs as its own process, so macOS may ask you before it opens protected files. Every command is listed in Activity."
            isOn: AppEnvironment.settings.terminal
        }
    }
    PaneSection {
        objectName: "asksFirst"
        header: "Asks you first"

        Notice {
            icon: "hand.raised"
            text: "What you choose in your AI agent's connector settings"
        }
        Notice {
            icon: "nosign"
            text: "Never: password fields, password managers, Keychain Access and System Settings"
        }
    }
    AlwaysAllowedSection {
        pane: pane
        prefixes: ["mac.ui.", "mac.safari."]
    }
}
