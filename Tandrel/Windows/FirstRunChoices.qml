import QtQuick
import TandrelDesign
import TandrelWindows

// The one choice of the first run: whether the AI agent may use this Mac's apps. The other
// switches wait in the main window.
Column {
    id: choices

    width: parent ? parent.width - (parent.leftPadding || 0) - (parent.rightPadding || 0) : implicitWidth
    spacing: 24

    PaneSection {
        rows: [appControl]

        property Item appControl: SwitchRow {
            objectName: "appControlRow"
            title: "Let your AI agent use apps"
            detail: "Read windows, click and type, use Safari, and play Music and TV."
            isOn: AppEnvironment.settings.appControl
            set: on => AppEnvironment.applySwitch("appControl", on)
        }
    }
    PaneSection {
        footer: "Folders, Messages, Photos and the rest are on the " + AppEnvironment.appDisplayName
            + " window next, each with its own switch."
    }
}
