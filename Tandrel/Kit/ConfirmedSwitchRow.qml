import QtQuick
import TandrelWindows

// The row of a switch whose change needs the person's confirmation: the switch, flipped through the
// shared switch action, and under it the sentence the environment holds when this machine could not
// ask. A confirmation the person cancelled says nothing.
Column {
    id: row

    // The switch's short name ("keychain", "terminal").
    property string switchName
    property alias title: switchRow.title
    property alias detail: switchRow.detail
    property alias info: switchRow.info
    property alias isOn: switchRow.isOn
    readonly property string notice: AppEnvironment.switchNotices[switchName] || ""

    spacing: 8

    SwitchRow {
        id: switchRow
        width: row.width
        set: on => AppEnvironment.applySwitch(row.switchName, on)
    }
    Notice {
        objectName: "switchNotice"
        visible: row.notice !== ""
        width: row.width
        icon: "exclamationmark.triangle"
        text: row.notice
        tone: "warn"
    }
}
