import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// The text field of the pairing form, whose look other forms share: a plain field in a capsule of
// the raised surface, with a hairline drawn inside the same capsule.
TextField {
    leftPadding: 16
    rightPadding: 16
    topPadding: 9
    bottomPadding: 9
    color: TandrelColor.text
    placeholderTextColor: TandrelColor.secondaryText
    selectByMouse: true

    background: Item {
        TandrelShape {
            objectName: "fieldFill"
            anchors.fill: parent
            radius: height / 2
            fillColor: Qt.alpha(TandrelColor.surfaceRaised, 0.7)
        }
        TandrelShape {
            objectName: "fieldBorder"
            anchors.fill: parent
            radius: height / 2
            strokeWidth: 0.5
            strokeColor: TandrelColor.hairline
        }
    }
}
