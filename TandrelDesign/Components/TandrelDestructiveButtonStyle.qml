import QtQuick
import TandrelDesign

// An action that removes or revokes, on the danger colour: a white label in the light appearance and
// a charcoal one in the dark, where the danger colour is light.
TandrelButton {
    labelColor: Appearance.dark ? TandrelColor.charcoal : TandrelColor.rimLight

    background: TandrelShape {
        objectName: "fill"
        radius: height / 2
        fillColor: TandrelColor.danger
    }
}
