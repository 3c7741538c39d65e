import QtQuick
import TandrelDesign

// The app's mark. Below 40 the simplified drawing stands alone; from 40 the full mark is clipped to
// a rounded square with a silver edge, a sheen on its upper half and a shadow, over an optional
// halo that reaches past the mark and sits a little low.
Item {
    id: mark

    property real size: 40
    property bool glow: false
    readonly property bool small: size < 40
    readonly property real radius: 0.225 * size
    readonly property real edge: Math.max(size / 64, 1)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    TandrelVectorImage {
        objectName: "glyph"
        visible: mark.small
        anchors.fill: parent
        source: ":/assets/BrandGlyph.svg"
    }
    Item {
        visible: !mark.small
        anchors.fill: parent

        TandrelShape {
            objectName: "halo"
            visible: mark.glow
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 0.12 * mark.size
            width: 1.9 * mark.size
            height: width
            radius: width / 2
            fill: TandrelRadialGradient {
                radius: 0.95 * mark.size
                colors: [TandrelColor.glow, Qt.alpha(TandrelColor.glow, 0)]
            }
        }
        TandrelShadow {
            anchors.fill: parent
            radius: mark.radius
            blur: 0.14 * mark.size
            offsetY: 0.07 * mark.size
            color: Qt.alpha(TandrelColor.shadow, 0.28)
        }
        TandrelVectorImage {
            objectName: "image"
            anchors.fill: parent
            source: ":/assets/BrandMark.svg"
            crop: true
            cornerRadius: mark.radius
        }
        TandrelShape {
            objectName: "edge"
            anchors.fill: parent
            radius: mark.radius
            strokeWidth: mark.edge
            stroke: TandrelColor.silver
            opacity: 0.9
        }
        TandrelShape {
            anchors.fill: parent
            radius: mark.radius
            fill: TandrelLinearGradient {
                end: Qt.point(0.5, 0.5)
                colors: [Qt.alpha(TandrelColor.rimLight, 0.22), Qt.alpha(TandrelColor.rimLight, 0)]
            }
        }
    }
}
