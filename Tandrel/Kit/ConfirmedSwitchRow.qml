import QtQuick
import TandrelWindows

// The row of a switch whose change needs the person's confirmation: the switch, flipped through the
// shared switch action, and under it the sentence the environment holds when this machine could not
// ask.
Column {
    id: row

    // The switch's short name ("keychain", "terminal").
    property string switchName
    property alias title: switchRow.title
    property alias detail: switchRow.detail
    property alias info: switchRow.info
    property alias isOn: switchRow.isOn

    spacing: 8

    SwitchRow {
        id: switchRow
        width: row.width
        set: on => AppEnvironment.applySwitch(row.switchName, on)
    }
    SwitchNotice {
        width: row.width
        switchName: row.switchName
    }
}
