import QtQuick
import TandrelDesign

// What the forms' text fields are drawn on: a fill of the raised surface with a hairline inside the
// same rounded shape; a capsule for a one-line field.
Item {
    id: surface

    property real radius: height / 2

    TandrelShape {
        objectName: "fieldFill"
        anchors.fill: parent
        radius: surface.radius
        fillColor: Qt.alpha(TandrelColor.surfaceRaised, 0.7)
    }
    TandrelShape {
        objectName: "fieldBorder"
        anchors.fill: parent
        radius: surface.radius
        strokeWidth: 0.5
        strokeColor: TandrelColor.hairline
    }
}
