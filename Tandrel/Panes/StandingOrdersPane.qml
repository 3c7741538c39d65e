import QtQuick
import TandrelWindows

Pane {
    objectName: "StandingOrdersPane"
    title: "What asks first"
}
