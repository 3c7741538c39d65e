import QtQuick
import TandrelWindows

// Under a switch whose change needs the person's confirmation: the sentence the environment holds
// after its last flip could not be asked for on this machine; nothing otherwise. A confirmation the
// person cancelled says nothing.
Notice {
    // The switch's short name ("keychain", "terminal").
    property string switchName
    readonly property string said: AppEnvironment.switchNotices[switchName] || ""

    objectName: "switchNotice"
    visible: said !== ""
    icon: "exclamationmark.triangle"
    text: said
    tone: "warn"
}
