import QtQuick
import TandrelDesign

// The body of a popover or a dialog: an opaque surface, so nothing behind shows through its text,
// with a hairline edge and a shadow that lifts it off the window.
Item {
    id: surface

    property real radius: 14

    TandrelShadow {
        anchors.fill: parent
        radius: surface.radius
        blur: 18
        offsetY: 6
        color: Qt.alpha(TandrelColor.shadow, Appearance.dark ? 0.45 : 0.18)
    }
    TandrelShape {
        objectName: "sheetFill"
        anchors.fill: parent
        radius: surface.radius
        fillColor: TandrelColor.surface
        strokeWidth: 1
        strokeColor: TandrelColor.hairline
    }
}
