import QtQuick
import TandrelWindows

Pane {
    objectName: "AgentControlPane"
    title: "Control"
}
