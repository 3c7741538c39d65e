import QtQuick
import TandrelWindows

Pane {
    objectName: "AppleAppsPane"
    title: "Apple apps"
}
