import QtQuick
import QtQuick.Controls.Basic
import TandrelWindows

// A plain button over a label of the caller's that opens the settings window at its tab.
AbstractButton {
    id: button

    property string tab: "general"

    hoverEnabled: true
    background: null
    onClicked: settings.press()

    SettingsButtonModel {
        id: settings
        environment: AppEnvironment
        tab: button.tab
    }
}
