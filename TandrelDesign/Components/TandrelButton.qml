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
    containmentMask: QtObject {
        function contains(point: point): bool {
            const r = button.height / 2
            const x = Math.max(r, Math.min(button.width - r, point.x))
            const dx = point.x - x
            const dy = point.y - r
            return point.x >= 0 && point.x <= button.width && dx * dx + dy * dy <= r * r
        }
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
