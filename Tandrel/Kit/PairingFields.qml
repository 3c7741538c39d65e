import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// The section that edits a pairing draft: the code field (kept normalised by the draft), optionally
// the name field, then under them the error and optionally the form's own Connect button. Return in
// a field runs `submit`. The whole section waits while an attempt runs.
Column {
    id: fields

    property PairingDraft draft
    property bool connectButton: false
    property bool showsName: false
    property var submit: null
    readonly property bool codeFocused: codeField.activeFocus

    function run() {
        if (typeof submit === "function")
            submit();
    }

    width: parent ? parent.width - (parent.leftPadding || 0) - (parent.rightPadding || 0) : implicitWidth
    spacing: 8
    enabled: draft !== null && !draft.working

    // The code field takes the focus each time the form comes on screen.
    onVisibleChanged: if (visible) codeField.forceActiveFocus()
    Component.onCompleted: codeField.forceActiveFocus()

    PaneSection {
        width: fields.width
        rows: fields.showsName ? [codeRow, nameRow] : [codeRow]
    }

    property PaneRow codeRow: PaneRow {
        lines: ["Code"]

        FieldLook {
            id: codeField
            objectName: "codeField"
            // Wide enough for the hint in the code's face, which is wider than the code itself.
            width: Math.max(240, Math.ceil(hintWidth.advanceWidth) + leftPadding + rightPadding + 2)
            placeholderText: "8 letters and numbers"
            font.family: "monospace"
            font.pointSize: 15
            // A one-time code: nothing learnt or predicted from it, letters as capitals.
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhPreferUppercase | Qt.ImhLatinOnly | Qt.ImhSensitiveData
            Accessible.name: "Code"
            text: fields.draft ? fields.draft.code : ""
            // The draft keeps what the field may hold; the field then shows exactly that, also when
            // the edit left the kept code as it was.
            onTextEdited: {
                if (!fields.draft)
                    return;
                fields.draft.code = text;
                if (text !== fields.draft.code)
                    text = Qt.binding(() => fields.draft ? fields.draft.code : "");
            }
            onAccepted: fields.run()

            TextMetrics {
                id: hintWidth
                font: codeField.font
                text: codeField.placeholderText
            }
        }
    }
    property PaneRow nameRow: PaneRow {
        lines: ["Name for this Mac"]

        FieldLook {
            objectName: "nameField"
            width: codeField.width
            Accessible.name: "Name for this Mac"
            text: fields.draft ? fields.draft.name : ""
            onTextEdited: if (fields.draft) fields.draft.name = text
            onAccepted: fields.run()
        }
    }
    Column {
        objectName: "pairingFooter"
        width: fields.width
        spacing: 8

        Notice {
            objectName: "pairingError"
            visible: fields.draft !== null && fields.draft.error !== ""
            width: parent.width
            icon: "exclamationmark.triangle"
            text: fields.draft ? fields.draft.error : ""
            tone: "danger"
        }
        Item {
            visible: fields.connectButton
            anchors.right: parent.right
            width: connect.width
            height: connect.height

            TandrelPrimaryButtonStyle {
                id: connect
                objectName: "pairingConnect"
                text: fields.draft && fields.draft.working ? "Connecting\u2026" : "Connect"
                enabled: fields.draft !== null && !fields.draft.working && fields.draft.code.length === 8
                onClicked: fields.run()
            }
        }
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: fields.connectButton && fields.visible && connect.enabled
        onActivated: fields.run()
    }
}
