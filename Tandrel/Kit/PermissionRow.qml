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

    TandrelStatusPill {
        objectName: "allowedPill"
        visible: permission.granted
        text: "Allowed"
        tone: "ok"
    }
    TandrelSecondaryButtonStyle {
        objectName: "allowButton"
        visible: !permission.granted
        text: "Allow\u2026"
        onClicked: if (typeof permission.allow === "function") permission.allow()
    }
}
