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

    // The filter and Clear Log: in the window's header row once the window takes them, else in a
    // row of the pane's own above the list.
    property list<Item> toolbar: [toolbarRow]
    readonly property real ownToolbarHeight: toolbarRow.parent === pane ? 44 : 0

    Row {
        id: toolbarRow
        objectName: "activityToolbar"
        anchors.right: parent === pane ? parent.right : undefined
        anchors.rightMargin: parent === pane ? 16 : 0
        height: parent === pane ? 44 : implicitHeight
        spacing: 8

        SegmentedPicker {
            objectName: "filterPicker"
            anchors.verticalCenter: parent.verticalCenter
            options: activity.filters.map(filter => ({ value: filter, title: filter }))
            current: activity.filter
            namePrefix: "filter."
            title: "Show"
            tooltip: "Show only some of the activity"
            fontSize: 12
            onChosen: value => activity.filter = value
        }
        ToolbarButton {
            id: clearButton
            objectName: "clearLog"
            anchors.verticalCenter: parent.verticalCenter
            enabled: activity.canClear
            text: "Clear Log\u2026"
            symbol: "trash"
            tooltip: "Clear this Mac's activity log"
            onClicked: activity.confirmClear = true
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
        anchors.topMargin: pane.ownToolbarHeight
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
            // Whole points, so every rule lands on a pixel of its own.
            height: Math.ceil(Math.max(44, entry.implicitHeight + 24))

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
            Hairline {
                objectName: "divider"
                visible: !slot.last
                x: pane.columnX + 16
                y: slot.height - height
                width: pane.rowWidth - 16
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
        anchors.topMargin: pane.ownToolbarHeight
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
    ConfirmationDialog {
        id: confirmation
        objectName: "clearConfirmation"
        question: "Clear this Mac's activity log?"
        message: activity.clearMessage
        actionTitle: "Clear"
        titleText.objectName: "confirmationTitle"
        messageText.objectName: "confirmationMessage"
        cancelButton.objectName: "cancelClear"
        actionButton.objectName: "confirmClear"
        onConfirmed: activity.clear()
        onClosed: activity.confirmClear = false
    }
}
