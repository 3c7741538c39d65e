import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// The main window: until the first-run setup is done only the way back to it, then the sidebar of
// panes beside the selected pane, with its segment picker and Settings in a header row.
SceneWindow {
    id: window

    readonly property MainWindowModel navigation: navigation

    // The shown pane's navigation title and subtitle, once set up.
    readonly property string navigationTitle: navigation.onboarded && paneView && paneView.title ? paneView.title : ""
    readonly property string navigationSubtitle: navigation.onboarded && paneView && paneView.subtitle ? paneView.subtitle : ""
    property Item paneView: null

    objectName: "mainWindow"
    // The toolbar shows no title: the window's own carries the pane's, as the title bar and the
    // window list show it.
    title: navigationTitle === "" ? AppEnvironment.appDisplayName
        : navigationSubtitle === "" ? navigationTitle : navigationTitle + " \u2014 " + navigationSubtitle
    width: 940
    height: 660
    minimumWidth: 860
    minimumHeight: 560

    onVisibleChanged: if (visible) navigation.shown()

    MainWindowModel {
        id: navigation
        environment: AppEnvironment
    }

    Loader {
        anchors.fill: parent
        // A focus scope: the pane's scroller takes the keys its controls leave.
        focus: true
        sourceComponent: navigation.onboarded ? splitView : finishSetup
    }

    Component {
        id: finishSetup

        FinishSetupView {
            objectName: "finishSetup"
            action: () => navigation.continueSetup()
        }
    }

    Component {
        id: splitView

        Item {
            id: split

            // The sidebar's width, which the person drags between its bounds.
            property real sidebarWidth: 232
            readonly property real sidebarMinimum: 210
            readonly property real sidebarMaximum: 280

            objectName: "splitView"

            Column {
                id: sidebar
                objectName: "sidebar"
                width: split.sidebarWidth
                height: parent.height

                Item {
                    width: parent.width
                    height: lockup.height + 16

                    TandrelLockup {
                        id: lockup
                        x: 16
                        y: 4
                        width: parent.width - 32
                        name: AppEnvironment.appDisplayName
                        markSize: 26
                    }
                }
                ListView {
                    id: paneList
                    objectName: "paneList"
                    width: parent.width
                    height: parent.height - y - chipHolder.height
                    model: navigation.panes
                    interactive: false
                    leftMargin: 8
                    rightMargin: 8

                    delegate: AbstractButton {
                        id: paneRow

                        required property var modelData
                        readonly property bool selected: navigation.pane === modelData.value

                        objectName: "pane." + modelData.value
                        width: paneList.width - 16
                        height: 30
                        padding: 8
                        checkable: false
                        Accessible.name: modelData.title
                        Accessible.role: Accessible.ListItem
                        Accessible.selected: selected
                        onClicked: navigation.pane = modelData.value

                        background: TandrelShape {
                            radius: 8
                            fillColor: paneRow.selected ? Qt.alpha(TandrelColor.accent, 0.16) : "transparent"
                        }
                        contentItem: Row {
                            spacing: 8

                            TandrelSymbol {
                                objectName: "symbol"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 16
                                height: 16
                                name: paneRow.modelData.symbol
                                color: paneRow.selected ? TandrelColor.accent : TandrelColor.secondaryText
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: paneRow.modelData.title
                                textFormat: Text.PlainText
                                font: TandrelFont.text(13)
                                color: TandrelColor.text
                            }
                        }
                    }
                }
                Item {
                    id: chipHolder
                    width: parent.width
                    height: chip.implicitHeight + 24

                    DeviceChip {
                        id: chip
                        objectName: "deviceChip"
                        x: 12
                        y: 12
                        width: parent.width - 24
                    }
                }
            }

            MouseArea {
                id: sidebarEdge

                // Where in the handle it was taken, so the edge does not jump to the pointer.
                property real grabbedAt: 0

                objectName: "sidebarEdge"
                // Inside the sidebar's edge, clear of its rows and of the pane beside it.
                x: sidebar.width - width
                width: 6
                height: parent.height
                z: 1
                cursorShape: Qt.SplitHCursor
                onPressed: mouse => grabbedAt = mouse.x - width
                onPositionChanged: mouse => {
                    const edge = mapToItem(split, mouse.x, 0).x - grabbedAt;
                    split.sidebarWidth = Math.max(split.sidebarMinimum, Math.min(split.sidebarMaximum, edge));
                }
            }

            Item {
                id: detailColumn
                x: sidebar.width
                width: parent.width - sidebar.width
                height: parent.height

                Item {
                    id: headerRow
                    objectName: "headerRow"
                    width: parent.width
                    height: 52

                    SegmentedPicker {
                        id: picker
                        objectName: "segmentPicker"
                        // Centred, unless that would run into the buttons at the trailing end.
                        x: Math.max(16, Math.min((parent.width - width) / 2, toolbar.x - 12 - width))
                        anchors.verticalCenter: parent.verticalCenter
                        visible: navigation.segments.length > 0
                        options: navigation.segments
                        current: navigation.segment
                        namePrefix: "segment."
                        title: navigation.paneTitle
                        tooltip: navigation.paneTitle
                        onChosen: value => navigation.segment = value
                    }
                    Row {
                        id: toolbar
                        objectName: "paneToolbar"
                        anchors.right: settingsButton.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                    }
                    SettingsButton {
                        id: settingsButton
                        objectName: "settingsButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        tab: "general"
                        padding: 6
                        leftPadding: 12
                        rightPadding: 12
                        text: "Settings"
                        Accessible.name: "Settings"
                        ToolTip.text: "Settings"
                        ToolTip.visible: hovered
                        ToolTip.delay: 600

                        background: TandrelShape {
                            radius: height / 2
                            fillColor: Qt.alpha(TandrelColor.accent, 0.12)
                        }
                        contentItem: Row {
                            spacing: 6

                            TandrelSymbol {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 15
                                height: 15
                                name: "gearshape"
                                color: TandrelColor.text
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: settingsButton.text
                                textFormat: Text.PlainText
                                font: TandrelFont.text(13)
                                color: TandrelColor.text
                            }
                        }
                    }
                }
                Loader {
                    id: detail
                    objectName: "detail"
                    focus: true
                    y: headerRow.height
                    width: parent.width
                    height: parent.height - y
                    // A new name is a new view: a segment left and come back to starts afresh.
                    source: Qt.resolvedUrl("../Panes/" + navigation.detail + ".qml")
                    onLoaded: {
                        window.paneView = item;
                        if (item.hasOwnProperty("go"))
                            item.go = destination => navigation.go(destination);
                        // The old pane's items leave with it, though it is deleted only later.
                        for (let i = toolbar.children.length - 1; i >= 0; --i)
                            toolbar.children[i].parent = null;
                        if (item.hasOwnProperty("toolbar")) {
                            for (let i = 0; i < item.toolbar.length; ++i)
                                item.toolbar[i].parent = toolbar;
                        }
                    }
                }
            }
        }
    }
}
