import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import TandrelDesign
import TandrelWindows

// The settings window's tabs: General and Connection, bound to the tab stored under "settings.tab".
Item {
    id: view

    readonly property string tab: settings.tab

    function shown() {
        settings.shown();
    }

    implicitWidth: 540
    implicitHeight: tabs.implicitHeight + pages.implicitHeight

    SettingsViewModel {
        id: settings
        environment: AppEnvironment
    }

    Row {
        id: tabs
        objectName: "tabs"
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 12
        bottomPadding: 12
        spacing: 4

        Repeater {
            model: [
                { value: "general", title: "General", symbol: "gearshape" },
                { value: "connection", title: "Connection", symbol: "link" }
            ]

            delegate: AbstractButton {
                id: tabButton

                required property var modelData
                readonly property bool selected: settings.tab === modelData.value

                objectName: "tab." + modelData.value
                checkable: true
                checked: selected
                padding: 8
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.title
                onClicked: settings.tab = modelData.value

                background: Rectangle {
                    radius: 8
                    color: tabButton.selected ? Qt.alpha(TandrelColor.accent, 0.12) : "transparent"
                }
                contentItem: Column {
                    spacing: 2

                    TandrelSymbol {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 20
                        height: 20
                        name: tabButton.modelData.symbol
                        color: tabButton.selected ? TandrelColor.accent : TandrelColor.secondaryText
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tabButton.modelData.title
                        textFormat: Text.PlainText
                        font: TandrelFont.text(11)
                        color: tabButton.selected ? TandrelColor.accent : TandrelColor.secondaryText
                    }
                }
            }
        }
    }
    StackLayout {
        id: pages
        anchors.top: tabs.bottom
        width: view.width
        height: implicitHeight
        currentIndex: settings.tab === "connection" ? 1 : 0
        implicitHeight: children[currentIndex] ? children[currentIndex].implicitHeight : 0

        GeneralPane {
            objectName: "GeneralPane"
        }
        ConnectionPane {
            objectName: "ConnectionPane"
        }
    }
}
