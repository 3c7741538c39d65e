import QtQuick
import TandrelWindows

Pane {
    objectName: "AppsPane"
    title: "Apps and Safari"
}
