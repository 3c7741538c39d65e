import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// The activity log by day, newest first, with a filter of entry kinds and the way to clear it. The
// list builds only the rows on screen; each day's rows share one card.
Item {
    id: pane

    readonly property ActivityPaneModel model: activity
    readonly property string title: "Activity"
    readonly property string subtitle: "Kept on this Mac only"
    readonly property real columnWidth: Math.min(720, width)
    readonly property real columnX: Math.max(0, (width - columnWidth) / 2) + 32
    readonly property real rowWidth: columnWidth - 64

    objectName: "ActivityPane"

    ActivityPaneModel {
        id: activity
        environment: AppEnvironment
    }

    Row {
        id: toolbar
        objectName: "activityToolbar"
        anchors.right: parent.right
        anchors.rightMargin: 16
        height: 44
        spacing: 12

        Row {
            objectName: "filterPicker"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Accessible.role: Accessible.PageTabList
            Accessible.name: "Show"
            ToolTip.text: "Show only some of the activity"

            Repeater {
                model: activity.filters

                delegate: AbstractButton {
                    id: filterButton

                    required property string modelData
                    readonly property bool current: activity.filter === modelData

                    objectName: "filter." + modelData
                    padding: 5
                    leftPadding: 10
                    rightPadding: 10
                    hoverEnabled: true
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData
                    Accessible.selected: current
                    ToolTip.text: "Show only some of the activity"
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    onClicked: activity.filter = modelData

                    background: TandrelShape {
                        radius: height / 2
                        fillColor: filterButton.current ? TandrelColor.surfaceRaised : Qt.alpha(TandrelColor.accent, 0.08)
                    }
                    contentItem: Text {
                        text: filterButton.modelData
                        textFormat: Text.PlainText
                        font: TandrelFont.text(12, filterButton.current ? "medium" : "regular")
                        color: TandrelColor.text
                    }
                }
            }
        }
        AbstractButton {
            id: clearButton
            objectName: "clearLog"
            anchors.verticalCenter: parent.verticalCenter
            enabled: activity.canClear
            opacity: enabled ? 1 : 0.45
            padding: 5
            leftPadding: 10
            rightPadding: 10
            hoverEnabled: true
            text: "Clear Log\u2026"
            Accessible.name: text
            ToolTip.text: "Clear this Mac's activity log"
            ToolTip.visible: hovered
            ToolTip.delay: 600
            onClicked: activity.confirmClear = true

            background: TandrelShape {
                radius: height / 2
                fillColor: Qt.alpha(TandrelColor.accent, 0.08)
            }
            contentItem: Row {
                spacing: 6

                TandrelSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    name: "trash"
                    color: TandrelColor.text
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: clearButton.text
                    textFormat: Text.PlainText
                    font: TandrelFont.text(12)
                    color: TandrelColor.text
                }
            }
        }
    }

    Component {
        id: header

        Item {
            width: pane.width
            height: paneHeader.implicitHeight + 8

            PaneHeader {
                id: paneHeader
                x: pane.columnX
                y: 8
                width: pane.rowWidth
                title: pane.title
                subtitle: pane.subtitle
            }
        }
    }

    ListView {
        id: list
        objectName: "activityList"
        anchors.fill: parent
        anchors.topMargin: toolbar.height
        visible: !activity.isEmpty
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: activity.rows
        header: header
        footer: Item {
            width: pane.width
            height: 32
        }
        section.property: "day"
        section.delegate: Item {
            id: sectionHeader

            required property string section

            width: pane.width
            height: dayTitle.implicitHeight + 24 + 8

            Text {
                id: dayTitle
                objectName: "dayTitle"
                x: pane.columnX + 8
                y: 24
                text: activity.sectionTitle(sectionHeader.section, activity.today).toLocaleUpperCase()
                textFormat: Text.PlainText
                font: TandrelFont.tracked(TandrelFont.role("eyebrow", text), TandrelFont.tracking("eyebrow"))
                color: TandrelColor.secondaryText
                Accessible.role: Accessible.Heading
                Accessible.name: activity.sectionTitle(sectionHeader.section, activity.today)
            }
        }
        delegate: Item {
            id: slot

            required property string entryId
            required property string text
            required property string time
            required property string symbol
            required property string tone
            required property string word
            readonly property bool first: ListView.previousSection !== ListView.section
            readonly property bool last: ListView.nextSection !== ListView.section

            objectName: "activityRow"
            width: pane.width
            height: Math.max(44, entry.implicitHeight + 24)

            // One card a day: each row shows its slice, rounded only where the day starts or ends.
            Item {
                x: pane.columnX
                width: pane.rowWidth
                height: parent.height
                clip: true

                TandrelCardSurface {
                    y: slot.first ? 0 : -24
                    width: parent.width
                    height: parent.height + (slot.first ? 0 : 24) + (slot.last ? 0 : 24)
                    radius: 20
                }
            }
            ActivityRow {
                id: entry
                x: pane.columnX + 16
                y: 12
                width: pane.rowWidth - 32
                text: slot.text
                time: slot.time
                symbol: slot.symbol
                tone: slot.tone
                word: slot.word
            }
            Rectangle {
                objectName: "divider"
                visible: !slot.last
                x: pane.columnX + 16
                y: slot.height - 0.5
                width: pane.rowWidth - 16
                height: 0.5
                color: TandrelColor.hairline
            }
        }
    }
    TandrelEdgeFade {
        visible: list.visible
        anchors.fill: list
    }

    Pane {
        objectName: "activityEmpty"
        anchors.fill: parent
        anchors.topMargin: toolbar.height
        visible: activity.isEmpty
        title: pane.title
        subtitle: pane.subtitle

        PaneSection {
            Column {
                spacing: 8

                Text {
                    objectName: "emptyTitle"
                    width: parent.width
                    text: activity.emptyTitle
                    textFormat: Text.PlainText
                    font: TandrelFont.text(13, "medium")
                    color: TandrelColor.text
                }
                Text {
                    objectName: "emptyLine"
                    width: parent.width
                    text: activity.emptyLine
                    textFormat: Text.PlainText
                    font: TandrelFont.text(12)
                    color: TandrelColor.secondaryText
                    wrapMode: Text.Wrap
                }
                TandrelSecondaryButtonStyle {
                    objectName: "showAll"
                    visible: activity.offersShowAll
                    text: "Show all"
                    onClicked: activity.showAll()
                }
            }
        }
    }

    Connections {
        target: activity
        function onConfirmClearChanged() {
            activity.confirmClear ? confirmation.open() : confirmation.close();
        }
    }
    Popup {
        id: confirmation
        objectName: "clearConfirmation"
        anchors.centerIn: parent
        width: 360
        modal: true
        padding: 20
        closePolicy: Popup.CloseOnEscape
        onClosed: activity.confirmClear = false
        background: TandrelCardSurface {
            radius: 14
        }

        contentItem: Column {
            spacing: 12

            Text {
                objectName: "confirmationTitle"
                width: confirmation.availableWidth
                text: "Clear this Mac's activity log?"
                textFormat: Text.PlainText
                font: TandrelFont.text(13, "semibold")
                color: TandrelColor.text
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "confirmationMessage"
                width: confirmation.availableWidth
                text: activity.clearMessage
                textFormat: Text.PlainText
                font: TandrelFont.text(12)
                color: TandrelColor.secondaryText
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: 8

                TandrelSecondaryButtonStyle {
                    objectName: "cancelClear"
                    text: "Cancel"
                    onClicked: activity.confirmClear = false
                }
                TandrelDestructiveButtonStyle {
                    objectName: "confirmClear"
                    text: "Clear"
                    onClicked: activity.clear()
                }
            }
        }
    }
}
