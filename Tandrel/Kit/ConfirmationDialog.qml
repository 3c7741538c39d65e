import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import TandrelDesign

// The question before a destructive action: the question as its title, what is lost, Cancel and the
// one action named by its verb. Opaque, in the middle of its window over a dimmed window. It takes
// the keyboard while open: Escape cancels and Tab moves between the two buttons.
Popup {
    id: dialog

    property string question
    property string message
    property string actionTitle
    // Callers name the parts their tests look for.
    property alias titleText: title
    property alias messageText: body
    property alias cancelButton: cancel
    property alias actionButton: action

    signal confirmed()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(360, parent ? parent.width - 48 : 360)
    modal: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape
    background: SheetSurface {}
    T.Overlay.modal: Rectangle {
        color: Qt.alpha(TandrelColor.shadow, Appearance.dark ? 0.4 : 0.2)
    }

    contentItem: Column {
        spacing: 12
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.question

        Text {
            id: title
            width: parent.width
            text: dialog.question
            textFormat: Text.PlainText
            font: TandrelFont.style("headline", "semibold", text)
            color: TandrelColor.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            id: body
            width: parent.width
            text: dialog.message
            textFormat: Text.PlainText
            font: TandrelFont.text(13)
            color: TandrelColor.secondaryText
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            topPadding: 4
            spacing: 8

            TandrelSecondaryButtonStyle {
                id: cancel
                text: "Cancel"
                onClicked: dialog.close()
            }
            TandrelDestructiveButtonStyle {
                id: action
                text: dialog.actionTitle
                onClicked: {
                    dialog.confirmed();
                    dialog.close();
                }
            }
        }
    }
}
