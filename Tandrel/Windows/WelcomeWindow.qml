import QtQuick
import TandrelWindows

SceneWindow {
    objectName: "welcomeWindow"
    title: AppEnvironment.appDisplayName
    width: 640
    height: 560

    Pane {
        anchors.fill: parent
        title: "Welcome"
    }
}
