import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import TandrelDesign
import TandrelWindows

Pane {
    id: pane

    readonly property ScriptsPaneModel model: scripts
    readonly property Popup sheet: sheet

    objectName: "ScriptsPane"
    title: "Scripts"
    subtitle: "Short scripts your AI agent writes"

    toolbar: [
        ToolbarButton {
            objectName: "newScriptToolbar"
            text: "New Script"
            symbol: "plus"
            tooltip: "Save a script your AI agent can run by name"
            onClicked: scripts.newScript()
        }
    ]

    ScriptsPaneModel {
        id: scripts
        environment: AppEnvironment
    }

    PaneSection {
        objectName: "scriptsSwitch"
        footerContent: FooterLabel {
            objectName: "scriptsFooter"
            icon: "lock.shield"
            text: scripts.footer
        }

        SwitchRow {
            objectName: "scriptsSwitchRow"
            title: "Scripts written by your AI agent"
            detail: "Your AI agent writes short scripts to work in your apps."
            isOn: AppEnvironment.settings.agentScripts
            set: on => AppEnvironment.applySwitch("agentScripts", on)
        }
    }
    PaneSection {
        objectName: "savedScripts"
        header: "Saved scripts"
        model: scripts.scripts
        delegate: Item {
            id: scriptRow

            required property var modelData

            objectName: "scriptRow"
            implicitHeight: Math.max(label.implicitHeight, actions.implicitHeight)

            RowLayout {
                anchors.fill: parent
                spacing: 12

                Column {
                    id: label
                    Layout.fillWidth: true
                    spacing: 2

                    Text {
                        objectName: "scriptName"
                        width: parent.width
                        text: scriptRow.modelData.name
                        textFormat: Text.PlainText
                        font: TandrelFont.text(13)
                        color: TandrelColor.text
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "scriptSummary"
                        visible: text !== ""
                        width: parent.width
                        text: scriptRow.modelData.summary
                        textFormat: Text.PlainText
                        font: TandrelFont.text(12)
                        color: TandrelColor.secondaryText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                Row {
                    id: actions
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 8

                    TandrelStatusPill {
                        objectName: "alwaysAllowedPill"
                        visible: scriptRow.modelData.alwaysAllowed
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Always allowed"
                        tone: "warn"
                    }
                    TandrelSecondaryButtonStyle {
                        objectName: "editScript"
                        text: "Edit"
                        onClicked: scripts.edit(scriptRow.modelData.name)
                    }
                }
            }
        }

        PaneRow {
            objectName: "noScripts"
            lines: ["No saved scripts yet", "Save one here and your AI agent can run it by name."]

            TandrelSecondaryButtonStyle {
                objectName: "newScript"
                text: "New Script"
                onClicked: scripts.newScript()
            }
        }
    }

    // The editor's sheet, open exactly while a script is being edited.
    Popup {
        id: sheet
        objectName: "scriptSheet"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // The keyboard comes with it, so Escape cancels before any field was clicked.
        focus: true
        padding: 0
        width: Math.min(640, parent ? parent.width - 40 : 640)
        height: Math.min(640, parent ? parent.height - 40 : 640)
        visible: scripts.editing !== null
        closePolicy: Popup.CloseOnEscape
        onClosed: if (scripts.editing) scripts.editing.cancel()
        background: SheetSurface {}
        T.Overlay.modal: Rectangle {
            color: Qt.alpha(TandrelColor.shadow, Appearance.dark ? 0.4 : 0.2)
        }

        contentItem: Loader {
            active: scripts.editing !== null
            sourceComponent: ScriptEditor {
                editor: scripts.editing
            }
        }
    }
}
