import QtQuick
import TandrelDesign

// A round badge holding a symbol, or a glyph when one is named, in its tone. It is decoration: the
// text beside it carries the meaning.
Item {
    id: badge

    property string systemName
    property string glyph
    property string tone: "neutral"
    property real size: TandrelSize.iconCard
    readonly property color toneColor: TandrelColor.tone(tone)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    TandrelShape {
        anchors.fill: parent
        radius: width / 2
        fill: TandrelLinearGradient {
            start: Qt.point(0, 0)
            end: Qt.point(1, 1)
            colors: [Qt.alpha(badge.toneColor, 0.16), Qt.alpha(badge.toneColor, 0.07)]
        }
    }
    TandrelSymbol {
        objectName: "symbol"
        visible: badge.glyph === ""
        anchors.centerIn: parent
        width: 0.46 * badge.size
        height: width
        name: badge.systemName
        color: badge.toneColor
    }
    TandrelGlyphIcon {
        objectName: "glyph"
        visible: badge.glyph !== ""
        anchors.centerIn: parent
        glyph: badge.glyph
        size: 0.6 * badge.size
        color: badge.toneColor
    }
    TandrelSilverRing {
        anchors.fill: parent
        lineWidth: 0.75
    }
}
