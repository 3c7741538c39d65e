import QtQuick
import TandrelDesign

// The main action: the primary fill with a sheen on its upper half, a silver rim and the accent's
// glow below.
TandrelButton {
    id: button

    labelColor: TandrelColor.onPrimary

    background: Item {
        TandrelShadow {
            anchors.fill: parent
            radius: height / 2
            blur: 14
            offsetY: 6
            color: TandrelColor.glow
        }
        TandrelShape {
            objectName: "fill"
            anchors.fill: parent
            radius: height / 2
            fillColor: TandrelColor.primaryFill
        }
        TandrelShape {
            objectName: "sheen"
            anchors.fill: parent
            radius: height / 2
            fill: TandrelLinearGradient {
                end: Qt.point(0.5, 0.5)
                colors: [Qt.alpha(TandrelColor.rimLight, 0.16), Qt.alpha(TandrelColor.rimLight, 0)]
            }
        }
        TandrelShape {
            anchors.fill: parent
            radius: height / 2
            strokeWidth: 0.75
            stroke: TandrelColor.silver
            opacity: 0.45
        }
    }
}
