import QtQuick
import QtQuick.Layouts
import TandrelDesign

// A switch in a row of a pane's card: the app's icon when given, the title over its detail, an info
// button right after them when there is something to explain, then at the trailing end the caller's
// accessory and the switch. The row keeps no position of its own: it shows `isOn` and reports a
// flip through `set`.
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
    // Shown right after the texts, beside the info button: a second explanation, say.
    property alias afterText: afterTextHolder.data

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight

    RowLayout {
        id: layout
        anchors.fill: parent
        // Each part keeps 8 from the one before it only when it shows.
        spacing: 0

        AppleAppIcon {
            objectName: "appIcon"
            visible: row.appIcon !== ""
            Layout.alignment: Qt.AlignVCenter
            bundleID: row.appIcon
            size: 30
        }
        // As wide as its longer line, so what follows sits right after the text; narrower when the
        // row is short of room, and the lines wrap.
        Column {
            id: texts
            readonly property real natural: Math.ceil(Math.max(title.implicitWidth, row.detail !== "" ? detail.implicitWidth : 0))

            Layout.leftMargin: row.appIcon !== "" ? 8 : 0
            Layout.fillWidth: true
            Layout.preferredWidth: natural
            Layout.maximumWidth: natural
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Text {
                id: title
                objectName: "title"
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                font: TandrelFont.text(13)
                color: TandrelColor.text
                wrapMode: Text.Wrap
            }
            Text {
                id: detail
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
        Row {
            Layout.alignment: Qt.AlignVCenter
            Layout.leftMargin: implicitWidth > 0 ? 8 : 0
            spacing: 8

            InfoButton {
                objectName: "info"
                visible: row.info !== ""
                text: row.info
            }
            Row {
                id: afterTextHolder
                spacing: 8
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 12
        }
        Row {
            Layout.alignment: Qt.AlignVCenter
            spacing: 8

            Row {
                id: accessoryHolder
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
            }
            TandrelSwitchStyle {
                objectName: "switch." + row.title
                anchors.verticalCenter: parent.verticalCenter
                text: row.title
                detail: row.detail
                isOn: row.isOn
                enabled: row.switchEnabled
                set: row.set
                pressFlips: true
            }
        }
    }
}
