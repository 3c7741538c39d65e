import QtQuick
import TandrelWindows

Pane {
    objectName: "OverviewPane"
    title: "Overview"

    // The main window's navigation, by a destination's raw value.
    property var go: null
}
