import QtQuick
import TandrelDesign

// One system permission: why it is wanted, and Allow, Allowed or Open Settings by its state. QML
// enumerations take capitalised names only, so a state is its name, "notAsked", "allowed" or
// "denied", as tones are. Both buttons run onAllow.
TandrelBadgeRow {
    id: row

    property string reason
    // Item.state names a row's visual state, so the permission's state goes by this name.
    property string permissionState: "notAsked"
    property var onAllow: function () {}
    readonly property bool allowed: permissionState === "allowed"

    tone: allowed ? "ok" : "accent"
    detail: reason

    // A change of state fades one control out and the other in.
    component Fading: Behavior {
        NumberAnimation {
            duration: TandrelMotion.quick
            easing.type: Easing.BezierSpline
            easing.bezierCurve: TandrelMotion.easeOut
        }
    }

    TandrelSecondaryButtonStyle {
        objectName: "allow"
        visible: opacity > 0
        opacity: row.allowed ? 0 : 1
        text: row.permissionState === "denied" ? qsTr("Open Settings") : qsTr("Allow")
        onClicked: row.onAllow()
        Fading on opacity {}
    }
    TandrelStatusPill {
        objectName: "allowed"
        visible: opacity > 0
        opacity: row.allowed ? 1 : 0
        text: qsTr("Allowed")
        tone: "ok"
        Fading on opacity {}
    }
}
