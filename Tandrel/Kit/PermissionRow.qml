import QtQuick
import TandrelDesign

// A permission's labelled row: "Allowed" once granted, else a button that asks for it.
PaneRow {
    id: permission

    property string title
    property string detail
    property bool granted: false
    property var allow: null

    lines: [title, detail]

    // One control at a time, so the pill sits at the trailing edge as the other rows' pills do.
    Loader {
        sourceComponent: permission.granted ? allowed : allowButton
    }
    property Component allowed: TandrelStatusPill {
        objectName: "allowedPill"
        text: "Allowed"
        tone: "ok"
    }
    property Component allowButton: TandrelSecondaryButtonStyle {
        objectName: "allowButton"
        text: "Allow\u2026"
        onClicked: if (typeof permission.allow === "function") permission.allow()
    }
}
