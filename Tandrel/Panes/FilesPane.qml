import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TandrelDesign
import TandrelWindows

Pane {
    id: pane

    readonly property FilesPaneModel model: files
    // Raised after every change, so the lists built from the stores are built again.
    property int refresh: 0

    objectName: "FilesPane"
    title: "Files"
    subtitle: "Only inside the folders you pick"

    toolbar: [
        ToolbarButton {
            objectName: "addFolderToolbar"
            text: "Add Folder\u2026"
            symbol: "folder.badge.plus"
            tooltip: "Share a folder with your AI agent"
            onClicked: files.add()
        }
    ]

    FilesPaneModel {
        id: files
        environment: AppEnvironment
        onRefreshed: pane.refresh += 1
    }

    PaneSection {
        objectName: "sharedFolders"
        header: "Shared folders"
        note: files.error !== "" ? refusal : null
        footer: "Your AI agent works only inside the folders you share here. Keys, passwords and your Library folder are never shared, even inside a folder you pick."
        model: files.folders
        delegate: Item {
            required property string modelData

            objectName: "folderRow"
            implicitHeight: Math.max(folderPath.implicitHeight, stopSharing.implicitHeight)

            RowLayout {
                anchors.fill: parent
                spacing: 8

                TandrelSymbol {
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    name: "folder"
                    color: TandrelColor.secondaryText
                }
                Text {
                    id: folderPath
                    objectName: "folderPath"
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    font: TandrelFont.text(13)
                    color: TandrelColor.text
                    maximumLineCount: 1
                    elide: Text.ElideMiddle

                    HoverHandler {
                        id: pathHover
                    }
                    ToolTip.text: modelData
                    ToolTip.visible: pathHover.hovered
                    ToolTip.delay: 600
                }
                TandrelSecondaryButtonStyle {
                    id: stopSharing
                    objectName: "stopSharing"
                    text: "Stop Sharing"
                    onClicked: files.stopSharing(modelData)
                }
            }
        }

        PaneRow {
            id: noFolders
            objectName: "noFolders"
            lines: ["No folders shared", "Your AI agent can't see any of your files."]

            TandrelSecondaryButtonStyle {
                objectName: "addFolder"
                text: "Add Folder\u2026"
                onClicked: files.add()
            }
        }
    }
    Component {
        id: refusal

        Notice {
            objectName: "filesNotice"
            icon: "exclamationmark.triangle"
            text: files.error
            tone: "danger"
        }
    }
    AlwaysAllowedSection {
        objectName: "filesAlwaysAllowed"
        pane: pane
        prefixes: ["mac.files."]
    }
}
