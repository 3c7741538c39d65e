import QtQuick
import TandrelWindows

// Shows the tab stored under "settings.tab", following it while open.
SceneWindow {
    objectName: "settingsWindow"
    title: "Settings"
    width: 560
    height: 480

    readonly property string tab: tabs.tab

    SettingsTabModel {
        id: tabs
        environment: AppEnvironment
    }
    Pane {
        anchors.fill: parent
        title: tabs.tab === "connection" ? "Connection" : "General"
    }
}
