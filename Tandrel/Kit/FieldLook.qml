import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// The text field of the pairing form, whose look other forms share: a plain field on the forms'
// capsule.
TextField {
    leftPadding: 16
    rightPadding: 16
    topPadding: 9
    bottomPadding: 9
    color: TandrelColor.text
    placeholderTextColor: TandrelColor.secondaryText
    selectByMouse: true

    background: FieldSurface {}
}
