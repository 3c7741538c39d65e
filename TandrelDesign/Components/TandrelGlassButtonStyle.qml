import QtQuick
import TandrelDesign

// An action on an untinted glass capsule.
TandrelButton {
    labelColor: TandrelColor.text

    background: TandrelGlass {
        interactive: true
    }
}
