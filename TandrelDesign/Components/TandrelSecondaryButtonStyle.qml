import QtQuick
import TandrelDesign

// A quieter action on a faint accent capsule.
TandrelButton {
    labelColor: TandrelColor.text

    background: TandrelShape {
        objectName: "fill"
        radius: height / 2
        fillColor: Qt.alpha(TandrelColor.accent, 0.12)
    }
}
