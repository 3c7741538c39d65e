import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// The first pane: whether this Mac is connected, whether the AI agent works on it now (with Stop),
// five switches as tiles, and the newest lines of the log.
Item {
    id: pane

    // The main window's navigation, by a destination's raw value.
    property var go: null
    readonly property OverviewPaneModel model: overview
    readonly property string title: "Overview"
    readonly property string subtitle: overview.macName
    readonly property real bandWidth: Math.min(880, width)
    readonly property real bandX: Math.max(0, (width - bandWidth) / 2)

    objectName: "OverviewPane"

    function navigate(destination) {
        if (typeof go === "function")
            go(destination);
    }

    OverviewPaneModel {
        id: overview
        environment: AppEnvironment
    }

    Flickable {
        id: scroller
        objectName: "overviewScroller"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: content.implicitHeight
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        Column {
            id: content
            width: scroller.width
            spacing: 24

            Item {
                objectName: "headerBand"
                width: parent.width
                height: band.implicitHeight

                Column {
                    id: band
                    x: pane.bandX
                    width: pane.bandWidth
                    leftPadding: 32
                    rightPadding: 32
                    topPadding: 32
                    bottomPadding: 24
                    spacing: 8

                    TandrelEyebrow {
                        text: overview.macName
                        color: TandrelColor.secondaryText
                    }
                    Row {
                        spacing: 12

                        Text {
                            id: statusWord
                            objectName: "statusWord"
                            text: overview.statusWord
                            textFormat: Text.PlainText
                            font: TandrelFont.tracked(TandrelFont.display(34), 0)
                            color: TandrelColor.text
                            wrapMode: Text.NoWrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        ConnectionBadge {
                            objectName: "connectionBadge"
                            anchors.baseline: statusWord.baseline
                            anchors.baselineOffset: -height / 2
                            bridgeState: overview.bridgeState
                        }
                    }
                    Text {
                        objectName: "statusLine"
                        width: band.width - 64
                        text: overview.statusLine
                        textFormat: Text.PlainText
                        font: TandrelFont.text(12)
                        color: TandrelColor.secondaryText
                        wrapMode: Text.Wrap
                    }
                    Item {
                        visible: !overview.paired
                        width: connectButton.width
                        height: connectButton.height + 4

                        TandrelPrimaryButtonStyle {
                            id: connectButton
                            objectName: "connect"
                            y: 4
                            text: "Connect"
                            onClicked: connection.press()
                        }
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: TandrelColor.hairline
                }
            }

            Column {
                id: body
                x: pane.bandX
                width: pane.bandWidth
                leftPadding: 32
                rightPadding: 32
                bottomPadding: 32
                spacing: 24

                readonly property real innerWidth: width - 64

                Item {
                    id: banner
                    objectName: "workingBanner"
                    visible: overview.working
                    width: body.innerWidth
                    height: visible ? bannerContent.implicitHeight : 0

                    // Made only while the agent works: most times the pane opens it is not shown.
                    Loader {
                        id: bannerContent
                        width: parent.width
                        active: banner.visible
                        sourceComponent: Item {
                            implicitHeight: bannerRow.implicitHeight + 32

                            TandrelCardSurface {
                                anchors.fill: parent
                                radius: 22
                            }
                            Row {
                                id: bannerRow
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: 12

                                Spinner {
                                    objectName: "workingSpinner"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 18
                                    height: 18
                                    running: banner.visible
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: bannerRow.width - 18 - stopButton.width - 36
                                    text: "Your AI agent is working on this Mac"
                                    textFormat: Text.PlainText
                                    font: TandrelFont.text(13, "medium")
                                    color: TandrelColor.text
                                    elide: Text.ElideRight
                                }
                                TandrelDestructiveButtonStyle {
                                    id: stopButton
                                    objectName: "stop"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Stop"
                                    hoverEnabled: true
                                    ToolTip.text: "End every running action and decline everything waiting"
                                    ToolTip.visible: hovered
                                    ToolTip.delay: 600
                                    onClicked: overview.stop()
                                }
                            }
                        }
                    }
                }

                Column {
                    objectName: "switchesSection"
                    width: body.innerWidth
                    spacing: 12

                    Item {
                        width: parent.width
                        height: Math.max(switchesEyebrow.implicitHeight, allSwitches.implicitHeight)

                        TandrelEyebrow {
                            id: switchesEyebrow
                            anchors.verticalCenter: parent.verticalCenter
                            text: "What your AI agent may use"
                            color: TandrelColor.secondaryText
                        }
                        LinkButton {
                            id: allSwitches
                            objectName: "allSwitches"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "All switches"
                            onClicked: pane.navigate("appleApps")
                        }
                    }
                    Grid {
                        id: tiles
                        objectName: "tileGrid"

                        // Adaptive columns of at least 230 points, 12 between columns and rows.
                        readonly property int across: Math.max(1, Math.floor((width + 12) / (230 + 12)))
                        readonly property real tileWidth: (width - (across - 1) * 12) / across

                        width: parent.width
                        columns: across
                        columnSpacing: 12
                        rowSpacing: 12

                        Repeater {
                            model: overview.tiles

                            delegate: SwitchTile {
                                required property int index
                                required property var modelData

                                objectName: "tile." + modelData.title
                                width: tiles.tileWidth
                                title: modelData.title
                                detail: modelData.detail
                                isOn: modelData.on
                                appIcon: modelData.iconBundleID
                                glyph: modelData.glyph
                                switchName: modelData.switchName
                                set: on => overview.setTile(index, on)
                                open: () => pane.navigate(modelData.destination)
                            }
                        }
                    }
                }

                Column {
                    objectName: "recentSection"
                    width: body.innerWidth
                    spacing: 12

                    Item {
                        width: parent.width
                        height: Math.max(recentEyebrow.implicitHeight, showAll.implicitHeight)

                        TandrelEyebrow {
                            id: recentEyebrow
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Recent"
                            color: TandrelColor.secondaryText
                        }
                        LinkButton {
                            id: showAll
                            objectName: "showAll"
                            visible: overview.recent.count > 0
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Show all"
                            onClicked: pane.navigate("activity")
                        }
                    }
                    Column {
                        objectName: "recentList"
                        width: parent.width

                        Repeater {
                            model: overview.recent

                            delegate: Item {
                                id: recentEntry

                                required property int index
                                required property string text
                                required property string time
                                required property string symbol
                                required property string tone
                                required property string word

                                // The rule above every entry but the first.
                                readonly property real ruleSpace: rule.visible ? rule.height : 0

                                objectName: "recentEntry"
                                width: parent.width
                                // Whole points, so the next rule lands on a pixel of its own.
                                height: ruleSpace + Math.ceil(row.implicitHeight + 24)

                                Hairline {
                                    id: rule
                                    objectName: "recentRule"
                                    visible: recentEntry.index > 0
                                    width: parent.width
                                }
                                ActivityRow {
                                    id: row
                                    y: recentEntry.ruleSpace + 12
                                    width: parent.width
                                    text: recentEntry.text
                                    time: recentEntry.time
                                    symbol: recentEntry.symbol
                                    tone: recentEntry.tone
                                    word: recentEntry.word
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "recentEmpty"
                        visible: overview.recent.count === 0
                        width: parent.width
                        text: "What your AI agent does on this Mac shows up here."
                        textFormat: Text.PlainText
                        font: TandrelFont.text(12)
                        color: TandrelColor.secondaryText
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
    TandrelEdgeFade {
        anchors.fill: scroller
    }
    SettingsButtonModel {
        id: connection
        environment: AppEnvironment
        tab: "connection"
    }
}
