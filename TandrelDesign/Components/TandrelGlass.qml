import QtQuick
import TandrelDesign

// Glass behind a view. There is no platform glass here, and Qt 6.4 blurs no backdrop, so the regular
// material is the surface colour at 0.8, with the tint, when one is given, at 0.85 above it. A
// capsule unless a radius is given; interactive changes nothing without the platform's glass.
Item {
    id: glass

    property real radius: height / 2
    property var tint: undefined
    property bool interactive: false
    readonly property bool tinted: tint !== undefined && tint !== null

    TandrelShape {
        objectName: "material"
        anchors.fill: parent
        radius: glass.radius
        fillColor: Qt.alpha(TandrelColor.surface, 0.8)
    }
    TandrelShape {
        objectName: "tint"
        anchors.fill: parent
        visible: glass.tinted
        radius: glass.radius
        fillColor: glass.tinted ? glass.tint : "transparent"
        opacity: 0.85
    }
}
