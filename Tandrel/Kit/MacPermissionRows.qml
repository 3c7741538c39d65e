import QtQuick
import TandrelDesign
import TandrelWindows

// The three permissions the app asks macOS for, as rows of one section, kept current once a second
// while they are on screen.
Column {
    id: rows

    width: parent ? parent.width : implicitWidth

    MacPermissionRowsModel {
        id: permissions
        environment: AppEnvironment
        shown: rows.visible && rows.Window.window !== null && rows.Window.window.visible
    }

    MacPermissionRow {
        objectName: "accessibilityRow"
        width: rows.width
        height: implicitHeight + 24
        title: "Accessibility"
        detail: "To read and click in your apps"
        permission: permissions.accessibility
        settingsPane: "accessibility"
        ask: () => permissions.askAccessibility()
    }
    Rectangle {
        width: rows.width
        height: 0.5
        color: TandrelColor.hairline
    }
    MacPermissionRow {
        objectName: "localNetworkRow"
        width: rows.width
        height: implicitHeight + 24
        title: "Local Network"
        detail: "To find your Apple TV and speakers"
        permission: permissions.localNetwork
        ask: () => permissions.askLocalNetwork()
    }
    Rectangle {
        width: rows.width
        height: 0.5
        color: TandrelColor.hairline
    }
    MacPermissionRow {
        objectName: "automationRow"
        width: rows.width
        height: implicitHeight + 24
        title: "Music and TV"
        detail: "To play and pause for you"
        permission: permissions.automation
        settingsPane: "automation"
        ask: () => permissions.requestAutomation()
    }
    Notice {
        objectName: "automationNote"
        visible: permissions.automationNote !== ""
        width: rows.width
        bottomPadding: 12
        icon: "exclamationmark.triangle"
        text: permissions.automationNote
        tone: "warn"
    }
}
