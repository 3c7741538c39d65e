import QtQuick
import TandrelDesign

// The app's on/off switch. It shows `isOn` as its owner gives it and asks for the other position
// through `set`; it moves only once the owner's model, and so `isOn`, has changed. For accessibility
// it is a checkable check box (Qt has no switch role) named by `text`, with `detail` as the
// description and "On" or "Off" as its value.
Item {
    id: control

    property bool isOn: false
    // Called with the position asked for.
    property var set: null
    property string text
    property string detail
    // The row's default action: a press flips it too.
    property bool pressFlips: false
    readonly property string accessibleValue: isOn ? "On" : "Off"

    function flip() {
        if (enabled && typeof set === "function")
            set(!isOn);
    }

    implicitWidth: 38
    implicitHeight: 22
    // A disabled item takes no focus; an enabled one takes it from the keyboard only.
    activeFocusOnTab: enabled

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: isOn
    Accessible.focusable: enabled
    Accessible.name: text
    Accessible.description: detail
    Accessible.onToggleAction: flip()
    Accessible.onPressAction: if (pressFlips) flip()

    // The space bar counts as handled whether or not it flips.
    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Space)
            return;
        event.accepted = true;
        if (!event.isAutoRepeat)
            flip();
    }
    Keys.onReleased: event => {
        if (event.key === Qt.Key_Space)
            event.accepted = true;
    }

    TandrelSwitch {
        anchors.fill: parent
        on: control.isOn
        active: control.Window.active
        focused: control.activeFocus
    }
    MouseArea {
        anchors.fill: parent
        // The hit area is the capsule, not its corners.
        containmentMask: QtObject {
            function contains(point: point): bool {
                const r = control.height / 2;
                const x = Math.min(Math.max(point.x, r), control.width - r);
                return Math.hypot(point.x - x, point.y - r) <= r;
            }
        }
        onClicked: control.flip()
    }
}
