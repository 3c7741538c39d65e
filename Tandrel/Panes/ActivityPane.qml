import QtQuick
import TandrelWindows

Pane {
    objectName: "ActivityPane"
    title: "Activity"
}
