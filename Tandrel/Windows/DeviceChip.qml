import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// This Mac's name on a card at the foot of the sidebar; the whole card opens the Connection tab.
SettingsButton {
    id: chip

    tab: "connection"
    padding: 8
    Accessible.name: device.accessibleName
    ToolTip.text: "Connection settings"
    ToolTip.visible: hovered
    ToolTip.delay: 600

    DeviceChipModel {
        id: device
        environment: AppEnvironment
    }

    background: TandrelCardSurface {
        radius: 22
    }
    contentItem: Row {
        spacing: 8

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            radius: 15
            color: TandrelColor.surfaceRaised
            Accessible.ignored: true

            TandrelSymbol {
                anchors.centerIn: parent
                width: 17
                height: 17
                name: "laptopcomputer"
                color: TandrelColor.secondaryText
            }
        }
        Text {
            objectName: "deviceName"
            anchors.verticalCenter: parent.verticalCenter
            width: chip.availableWidth - 38
            text: device.name
            textFormat: Text.PlainText
            font: TandrelFont.style("callout", "medium", text)
            color: TandrelColor.text
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
