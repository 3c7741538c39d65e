import QtQuick
import TandrelDesign

// The switch that stops every agent at once.
TandrelBadgeRow {
    id: row

    property bool isPaused: false

    symbol: isPaused ? "pause.circle.fill" : "pause.circle"
    tone: isPaused ? "warn" : "neutral"
    title: qsTr("Pause everything")
    titleFont: TandrelFont.text(13, "medium")
    detail: isPaused ? qsTr("No AI agent can reach anything until you turn this off") : qsTr("Stops every AI agent at once")
    detailFont: TandrelFont.text(10)

    TandrelToggle {
        objectName: "switch"
        checked: row.isPaused
        tint: TandrelColor.warn
        Accessible.name: row.title
        onToggled: row.isPaused = checked
    }
}
