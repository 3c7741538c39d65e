import QtQuick
import TandrelWindows

SceneWindow {
    objectName: "welcomeWindow"
    title: "Welcome to " + AppEnvironment.appDisplayName
    width: 640
    height: 560

    Pane {
        anchors.fill: parent
        title: "Welcome"
    }
}
