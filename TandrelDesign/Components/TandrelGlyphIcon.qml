import QtQuick
import TandrelDesign

// A glyph stroked at a size, its line 1.8 units of the 24-unit grid whatever the size.
TandrelGlyphShape {
    property real size: 24

    implicitWidth: size
    implicitHeight: size
    lineWidth: TandrelGlyph.strokeWidth * size / TandrelGlyph.gridSize
    color: TandrelColor.text
    Accessible.ignored: true
}
