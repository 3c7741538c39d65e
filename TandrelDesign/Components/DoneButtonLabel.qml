import QtQuick
import TandrelDesign

// The full-width "Done" of a confirmation's closing button.
FullWidthButtonLabel {
    text: qsTr("Done")
}
