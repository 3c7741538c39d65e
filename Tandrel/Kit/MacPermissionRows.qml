import QtQuick
import TandrelDesign
import TandrelWindows

// A section whose card starts with the three permissions the app asks macOS for, one card row
// each, then the rows the caller adds; kept current once a second while they are on screen.
PaneSection {
    id: section

    default property list<Item> moreRows

    rows: {
        const all = [accessibilityRow, localNetworkRow, automationRow];
        for (let i = 0; i < moreRows.length; ++i)
            all.push(moreRows[i]);
        return all;
    }

    readonly property MacPermissionRowsModel permissions: MacPermissionRowsModel {
        environment: AppEnvironment
        shown: section.visible && section.Window.window !== null && section.Window.window.visible
    }

    property MacPermissionRow accessibilityRow: MacPermissionRow {
        objectName: "accessibilityRow"
        title: "Accessibility"
        detail: "To read and click in your apps"
        permission: section.permissions.accessibility
        settingsPane: "accessibility"
        ask: () => section.permissions.askAccessibility()
    }
    property MacPermissionRow localNetworkRow: MacPermissionRow {
        objectName: "localNetworkRow"
        title: "Local Network"
        detail: "To find your Apple TV and speakers"
        permission: section.permissions.localNetwork
        ask: () => section.permissions.askLocalNetwork()
    }
    property MacPermissionRow automationRow: MacPermissionRow {
        objectName: "automationRow"
        title: "Music and TV"
        detail: "To play and pause for you"
        permission: section.permissions.automation
        settingsPane: "automation"
        ask: () => section.permissions.requestAutomation()
    }
    // Why "Allow…" for Music and TV could not ask, after the rows.
    note: section.permissions.automationNote === "" ? null : automationNote
    readonly property Component automationNote: Component {
        Notice {
            objectName: "automationNote"
            icon: "exclamationmark.triangle"
            text: section.permissions.automationNote
            tone: "warn"
        }
    }
}
