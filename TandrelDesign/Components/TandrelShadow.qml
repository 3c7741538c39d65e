import QtQuick
import TandrelDesign

// The soft shadow of the rounded shape this item covers. It reaches past the item by as far as the
// blur and the offset carry it, and leaves the shape's own area clear.
Item {
    id: shadow

    property real radius: 0
    property real blur: 0
    property real offsetX: 0
    property real offsetY: 0
    property color color: TandrelColor.shadow

    Accessible.ignored: true

    TandrelShadowPainter {
        readonly property real extent: Math.ceil(1.5 * shadow.blur) + 1
            + Math.max(Math.abs(shadow.offsetX), Math.abs(shadow.offsetY))

        x: -extent
        y: -extent
        width: shadow.width + 2 * extent
        height: shadow.height + 2 * extent
        margin: extent
        radius: shadow.radius
        blur: shadow.blur
        offset: Qt.point(shadow.offsetX, shadow.offsetY)
        color: shadow.color
    }
}
