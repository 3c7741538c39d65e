import QtQuick
import QtQuick.Layouts
import TandrelDesign

// A switch in a row of a pane's card: the app's icon when given, the title over its detail, an info
// button when there is something to explain, the caller's accessory, then the switch. The row keeps
// no position of its own: it shows `isOn` and reports a flip through `set`.
Item {
    id: row

    property string title
    property string detail
    property string info
    property bool isOn: false
    // Only the switch is disabled, so the info stays readable.
    property bool switchEnabled: true
    // An app's bundle identifier; none when empty.
    property string appIcon
    property var set: null
    default property alias accessory: accessoryHolder.data

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight

    RowLayout {
        id: layout
        anchors.fill: parent
        spacing: 8

        AppleAppIcon {
            objectName: "appIcon"
            visible: row.appIcon !== ""
            Layout.alignment: Qt.AlignVCenter
            bundleID: row.appIcon
            size: 30
        }
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Text {
                objectName: "title"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                font: TandrelFont.text(13)
                color: TandrelColor.text
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "detail"
                visible: row.detail !== ""
                width: parent.width
                text: row.detail
                textFormat: Text.PlainText
                font: TandrelFont.style("callout", "regular", row.detail)
                color: TandrelColor.secondaryText
                wrapMode: Text.Wrap
            }
        }
        InfoButton {
            objectName: "info"
            visible: row.info !== ""
            Layout.alignment: Qt.AlignVCenter
            text: row.info
        }
        Item {
            Layout.minimumWidth: 12
        }
        Item {
            id: accessoryHolder
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            visible: children.length > 0
        }
        TandrelSwitchStyle {
            objectName: "switch." + row.title
            Layout.alignment: Qt.AlignVCenter
            text: row.title
            detail: row.detail
            isOn: row.isOn
            enabled: row.switchEnabled
            set: row.set
            pressFlips: true
        }
    }
}
