import QtQuick
import TandrelWindows

SceneWindow {
    objectName: "connectWindow"
    title: AppEnvironment.appDisplayName
    width: 520
    height: 560

    Pane {
        anchors.fill: parent
        title: "Connect"
    }
}
