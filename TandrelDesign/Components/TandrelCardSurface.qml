import QtQuick
import TandrelDesign

// The body of a card behind its content: the card fill, a rim lit from above and, in the light
// appearance, a soft shadow below.
Item {
    id: surface

    property real radius: TandrelRadius.card

    TandrelShadow {
        anchors.fill: parent
        visible: !Appearance.dark
        radius: surface.radius
        blur: 6
        offsetY: 2
        color: Qt.alpha(TandrelColor.shadow, 0.05)
    }
    // Fill and rim in one shape: one painted layer a card, not two.
    TandrelShape {
        objectName: "rim"
        anchors.fill: parent
        radius: surface.radius
        fillColor: TandrelColor.card
        strokeWidth: 1
        stroke: TandrelLinearGradient {
            // The light rim fades to the hairline's grey.
            colors: Appearance.dark
                ? [Qt.alpha(TandrelColor.rimLight, 0.16), Qt.alpha(TandrelColor.rimLight, 0.04), Qt.alpha(TandrelColor.rimLight, 0.02)]
                : [TandrelColor.rimLight, Qt.alpha(TandrelColor.rimLight, 0.55), Qt.alpha(TandrelColor.hairline, 0.7)]
        }
    }
}
