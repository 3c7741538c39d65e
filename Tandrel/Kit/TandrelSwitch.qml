import QtQuick
import TandrelDesign

// The drawing of one switch of TandrelSwitchStyle: a capsule track, a white knob inset 2 points with
// its soft shadow and, while focused, an accent ring 3 points outside the capsule.
Item {
    id: drawing

    property bool on: false
    // The window's control-active state: an on track fades while another window is active.
    property bool active: true
    property bool focused: false

    implicitWidth: 38
    implicitHeight: 22
    opacity: enabled ? 1 : 0.45

    Rectangle {
        objectName: "focusRing"
        visible: drawing.focused
        x: -3
        y: -3
        width: drawing.width + 6
        height: drawing.height + 6
        radius: height / 2
        color: "transparent"
        border.width: 3
        border.color: Qt.alpha(TandrelColor.accent, 0.6)
    }
    Rectangle {
        objectName: "track"
        anchors.fill: parent
        radius: height / 2
        color: !drawing.on ? TandrelColor.surfaceRaised
            : drawing.active ? TandrelColor.accent : Qt.alpha(TandrelColor.accent, 0.55)
        // Drawn inside the edge, as the capsule's own border.
        border.width: drawing.on ? 0 : 1
        border.color: TandrelColor.hairline
    }
    Item {
        id: knob
        objectName: "knob"
        x: drawing.on ? drawing.width - width - 2 : 2
        y: 2
        width: drawing.height - 4
        height: width

        // Close to a spring of response 0.16 s and damping fraction 0.85. The animation steps every
        // 16 ms with v += (spring * d - damping * v) / mass, that is stiffness spring / (mass * 0.016)
        // and damping coefficient damping / (mass * 0.016); damping is capped at 1, so the mass
        // carries the coefficient: stiffness (2π / 0.16)² ≈ 1542, coefficient 4π · 0.85 / 0.16 ≈ 66.8.
        Behavior on x {
            SpringAnimation {
                spring: 23.1
                damping: 1
                mass: 0.936
                epsilon: 0.25
            }
        }

        TandrelShadow {
            anchors.fill: parent
            radius: width / 2
            blur: 1
            offsetY: 0.5
            color: Qt.alpha("black", 0.22)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "white"
        }
    }
}
