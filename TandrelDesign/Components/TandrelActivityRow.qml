import QtQuick
import TandrelDesign

// One thing an AI agent did: its outcome's badge, the text, and a line of who, when and how it
// ended.
TandrelBadgeRow {
    id: row

    property string text
    property string agent
    property date at: new Date()
    property string outcome: "done"
    readonly property var outcomes: ({
            done: { symbol: "checkmark", tone: "ok", word: qsTr("Done") },
            declined: { symbol: "xmark", tone: "neutral", word: qsTr("Declined") },
            failed: { symbol: "exclamationmark", tone: "danger", word: qsTr("Failed") },
            waiting: { symbol: "hourglass", tone: "accent", word: qsTr("Waiting") }
        })
    readonly property var shown: outcomes[outcome] || outcomes.done
    readonly property string meta: [agent, at.toLocaleTimeString(Qt.locale(), Locale.ShortFormat),
                                    outcome === "done" ? "" : shown.word].filter((part) => part !== "").join(" · ")

    alignTop: true
    symbol: shown.symbol
    tone: shown.tone
    title: text
    detail: meta
    Accessible.role: Accessible.ListItem
    Accessible.name: shown.word + ": " + text + ". " + meta
}
