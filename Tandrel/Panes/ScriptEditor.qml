import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TandrelDesign
import TandrelWindows

// One script in the editor's sheet: its title, the fields over the draft (in the look of the pairing
// form's fields), and the buttons. Return in a one-line field saves; in the script it starts a new
// line.
Item {
    id: sheet

    required property ScriptEditorModel editor

    objectName: "ScriptEditor"
    implicitWidth: 640
    implicitHeight: 640

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Text {
            objectName: "editorTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 24
            text: sheet.editor.title
            textFormat: Text.PlainText
            font: TandrelFont.role("headline", text)
            color: TandrelColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        PaneForm {
            Layout.fillWidth: true
            Layout.fillHeight: true
            scrolls: true

            PaneSection {
                PaneRow {
                    lines: ["Name"]

                    FieldLook {
                        objectName: "nameField"
                        width: 300
                        text: sheet.editor.name
                        Accessible.name: "Name"
                        onTextEdited: sheet.editor.name = text
                        onAccepted: sheet.editor.save()
                    }
                }
                PaneRow {
                    lines: ["What it does"]

                    FieldLook {
                        objectName: "summaryField"
                        width: 300
                        text: sheet.editor.summary
                        placeholderText: "Your AI agent sees this"
                        Accessible.name: "What it does"
                        onTextEdited: sheet.editor.summary = text
                        onAccepted: sheet.editor.save()
                    }
                }
                PaneRow {
                    lines: ["Language"]

                    SegmentedPicker {
                        objectName: "languagePicker"
                        options: [{ value: "applescript", title: "AppleScript" }, { value: "javascript", title: "JavaScript" }]
                        current: sheet.editor.language
                        namePrefix: "language."
                        title: "Language"
                        onChosen: value => sheet.editor.language = value
                    }
                }
                PaneRow {
                    lines: ["Inputs"]

                    FieldLook {
                        objectName: "inputsField"
                        width: 300
                        text: sheet.editor.inputsText
                        placeholderText: "In order, separated by commas"
                        Accessible.name: "Inputs"
                        onTextEdited: sheet.editor.inputsText = text
                        onAccepted: sheet.editor.save()
                    }
                }
            }
            PaneSection {
                header: "Script"

                TextArea {
                    objectName: "sourceField"
                    implicitHeight: Math.max(220, contentHeight + topPadding + bottomPadding)
                    padding: 12
                    text: sheet.editor.source
                    font: TandrelFont.mono("callout")
                    color: TandrelColor.text
                    selectByMouse: true
                    wrapMode: TextEdit.NoWrap
                    background: FieldSurface {
                        radius: TandrelRadius.small
                    }
                    Accessible.name: "Script"
                    onTextChanged: if (text !== sheet.editor.source) sheet.editor.source = text
                }
            }
            PaneSection {
                visible: sheet.editor.error !== ""

                Notice {
                    objectName: "editorNotice"
                    icon: "exclamationmark.triangle"
                    text: sheet.editor.error
                    tone: "danger"
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 24
            spacing: 12

            TandrelDestructiveButtonStyle {
                objectName: "deleteScript"
                visible: !sheet.editor.isNew
                text: "Delete"
                onClicked: sheet.editor.remove()
            }
            Item {
                Layout.fillWidth: true
            }
            TandrelSecondaryButtonStyle {
                objectName: "cancelScript"
                text: "Cancel"
                onClicked: sheet.editor.cancel()
            }
            TandrelPrimaryButtonStyle {
                objectName: "saveScript"
                text: "Save"
                enabled: sheet.editor.canSave
                onClicked: sheet.editor.save()
            }
        }
    }
}
