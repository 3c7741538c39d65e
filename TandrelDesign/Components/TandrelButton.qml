import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// The body every button style shares: the label in the button font, its padding and least height,
// and how a press and a disabled button show. A style gives the label colour and the background.
Button {
    id: button

    property color labelColor: TandrelColor.text

    leftPadding: 18
    rightPadding: 18
    topPadding: 9
    bottomPadding: 9
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(TandrelSize.buttonHeight, implicitContentHeight + topPadding + bottomPadding)
    font: TandrelFont.tracked(TandrelFont.button, TandrelFont.tracking("button"))
    opacity: !enabled ? 0.45 : down ? 0.82 : 1
    scale: down ? 0.98 : 1
    // Only the capsule takes a press, not the corners of the frame around it.
    containmentMask: TandrelCapsuleMask {
        item: button
    }

    Behavior on opacity {
        NumberAnimation {
            duration: 80
            easing.type: Easing.BezierSpline
            easing.bezierCurve: TandrelMotion.easeOut
        }
    }
    Behavior on scale {
        NumberAnimation {
            duration: 80
            easing.type: Easing.BezierSpline
            easing.bezierCurve: TandrelMotion.easeOut
        }
    }

    // Return presses the button that has the keyboard, as the space bar does.
    Keys.onReturnPressed: click()
    Keys.onEnterPressed: click()

    // While the keyboard is on it by Tab, an accent ring 3 points outside the capsule.
    TandrelShape {
        objectName: "focusRing"
        visible: button.visualFocus
        x: -3
        y: -3
        z: 1
        width: button.width + 6
        height: button.height + 6
        radius: height / 2
        strokeWidth: 3
        strokeColor: Qt.alpha(TandrelColor.accent, 0.6)
    }

    contentItem: Text {
        objectName: "label"
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.labelColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
