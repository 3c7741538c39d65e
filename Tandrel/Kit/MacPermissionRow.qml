import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// One macOS permission's labelled row, its control chosen by the permission's state: "Allow…" to
// ask, a small progress indicator while asking, a pill once allowed or asked, and after a refusal
// "Open Settings…" where there is a settings pane to open (else "Allow…" again).
PaneRow {
    id: row

    property string title
    property string detail
    // The state, one of "notAsked", "asking", "allowed", "denied" and "asked".
    property string permission: "notAsked"
    // The privacy pane that "Open Settings…" opens; empty for a permission without one.
    property string settingsPane
    property var ask: null
    readonly property string shows: permission === "asking" ? "progress"
        : permission === "allowed" ? "allowed"
        : permission === "asked" ? "asked"
        : permission === "denied" && settingsPane !== "" ? "openSettings"
        : "allow"

    lines: [title, detail]

    Loader {
        sourceComponent: row.shows === "progress" ? row.progressControl
            : row.shows === "allowed" ? row.allowedControl
            : row.shows === "asked" ? row.askedControl
            : row.shows === "openSettings" ? row.openSettingsControl
            : row.allowControl
    }

    property Component allowControl: TandrelSecondaryButtonStyle {
        objectName: "allowButton"
        text: "Allow\u2026"
        onClicked: if (typeof row.ask === "function") row.ask()
    }
    property Component progressControl: Spinner {
        objectName: "progress"
        implicitWidth: 18
        implicitHeight: 18
        running: true
    }
    property Component allowedControl: TandrelStatusPill {
        objectName: "allowedPill"
        text: "Allowed"
        tone: "ok"
    }
    property Component askedControl: TandrelStatusPill {
        objectName: "askedPill"
        text: "Asked"
        tone: "ok"
    }
    property Component openSettingsControl: TandrelSecondaryButtonStyle {
        objectName: "openSettingsButton"
        text: "Open Settings\u2026"
        onClicked: AppEnvironment.openPrivacySettings(row.settingsPane)
    }
}
