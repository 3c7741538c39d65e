import QtQuick
import TandrelWindows

Pane {
    objectName: "ScriptsPane"
    title: "Scripts"
}
