import QtQuick
import TandrelDesign

// A switch for sharing one kind of data with one agent.
TandrelBadgeRow {
    id: row

    property string data
    property string client
    property bool isOn: false

    tone: isOn ? "accent" : "neutral"
    title: data
    detail: isOn ? qsTr("Shared with ") + client + qsTr(" when it asks") : client + qsTr(" can’t see this")
    detailFont: TandrelFont.text(10)

    TandrelToggle {
        objectName: "switch"
        checked: row.isOn
        tint: TandrelColor.ok
        Accessible.name: row.data
        onToggled: row.isOn = checked
    }
}
