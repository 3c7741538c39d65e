import QtQuick
import TandrelWindows

// The settings window, 540 wide and as tall as the tab it shows.
SceneWindow {
    id: window

    readonly property string tab: view.tab

    objectName: "settingsWindow"
    title: "Settings"
    width: 540
    height: view.implicitHeight
    minimumWidth: 540
    maximumWidth: 540
    minimumHeight: view.implicitHeight
    maximumHeight: view.implicitHeight

    onVisibleChanged: if (visible) view.shown()

    SettingsView {
        id: view
        anchors.fill: parent
    }
}
