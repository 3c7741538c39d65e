import QtQuick
import TandrelDesign

// One place an agent can reach. With isOn the row is a switch bound to it and shows no pill;
// without, a pill says the place's state.
TandrelBadgeRow {
    id: row

    property var source: ({})
    // Item.state names a row's visual state, so the place's state goes by this name.
    property var sourceState: TandrelSourceState.off
    property var isOn: undefined
    readonly property bool hasSwitch: isOn !== undefined && isOn !== null
    readonly property var shown: {
        switch (sourceState.kind) {
        case "connected":
            return { pill: qsTr("Connected"), tone: "ok", detail: sourceState.detail || "", badge: "accent" }
        case "needsApp":
            return { pill: qsTr("Needs app"), tone: "neutral", detail: qsTr("Pair the ") + sourceState.device + qsTr(" app to use it"), badge: "accent" }
        case "needsAttention":
            return { pill: qsTr("Fix"), tone: "warn", detail: sourceState.text, badge: "accent" }
        }
        return { pill: qsTr("Off"), tone: "neutral", detail: qsTr("Your AI agent can’t see it"), badge: "neutral" }
    }

    symbol: source.symbol || ""
    tone: shown.badge
    title: source.name || ""
    detail: shown.detail
    detailLines: 2
    Accessible.role: hasSwitch ? Accessible.NoRole : Accessible.ListItem
    Accessible.name: title + ", " + shown.pill

    TandrelToggle {
        objectName: "switch"
        visible: row.hasSwitch
        checked: row.isOn === true
        tint: TandrelColor.ok
        Accessible.name: row.title
        onToggled: row.isOn = checked
    }
    TandrelStatusPill {
        objectName: "pill"
        visible: !row.hasSwitch
        text: row.shown.pill
        tone: row.shown.tone
        Accessible.ignored: true
    }
}
