import QtQuick
import TandrelDesign

// A glyph on its app-tile gradient. With a label the tile is one accessible picture of that name;
// without one it is not exposed at all.
Item {
    id: tile

    property string glyph
    property real size: 60
    property string label
    readonly property real radius: 0.25 * size

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: label
    Accessible.ignored: label === ""

    TandrelShadow {
        anchors.fill: parent
        radius: tile.radius
        blur: 0.1 * tile.size
        offsetY: 0.08 * tile.size
        color: Qt.alpha(TandrelColor.shadow, 0.22)
    }
    TandrelShape {
        objectName: "fill"
        anchors.fill: parent
        radius: tile.radius
        fill: TandrelGlyph.tileFill(tile.glyph)
    }
    TandrelGlyphIcon {
        objectName: "icon"
        anchors.centerIn: parent
        glyph: tile.glyph
        size: 0.6 * tile.size
        color: TandrelGlyph.tileInk(tile.glyph)
    }
    // The light upper edge.
    TandrelShape {
        anchors.fill: parent
        radius: tile.radius
        strokeWidth: 1
        stroke: TandrelLinearGradient {
            start: Qt.point(0.5, 0)
            end: Qt.point(0.5, 0.5)
            colors: [Qt.alpha(TandrelColor.rimLight, 0.32), Qt.alpha(TandrelColor.rimLight, 0)]
        }
    }
}
