import QtQuick
import TandrelWindows

// The first-run window: a fixed size, first placed at the centre of the screen, without a title bar
// where the window manager leaves it out.
SceneWindow {
    id: window

    readonly property WelcomeView view: welcome

    objectName: "welcomeWindow"
    title: "Welcome to " + AppEnvironment.appDisplayName
    width: 560
    height: 620
    minimumWidth: 560
    maximumWidth: 560
    minimumHeight: 620
    maximumHeight: 620
    flags: Qt.Window | Qt.CustomizeWindowHint | Qt.WindowCloseButtonHint

    Component.onCompleted: {
        x = Screen.virtualX + (Screen.width - width) / 2;
        y = Screen.virtualY + (Screen.height - height) / 2;
    }
    onVisibleChanged: if (visible) welcome.flow.shown()

    WelcomeView {
        id: welcome
        anchors.fill: parent
    }
}
