import QtQuick
import TandrelDesign

// A silver circle inside the edge of the item's shorter side, centred, at 0.55.
Item {
    id: ring

    property real lineWidth: 1

    Accessible.ignored: true

    TandrelShape {
        anchors.centerIn: parent
        width: Math.min(ring.width, ring.height)
        height: width
        radius: width / 2
        strokeWidth: ring.lineWidth
        stroke: TandrelColor.silver
        opacity: 0.55
    }
}
