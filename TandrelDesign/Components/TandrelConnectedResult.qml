import QtQuick
import TandrelDesign

// The confirmation once an agent is connected.
Item {
    id: result

    property string client
    property bool deviceOnly: false
    property string deviceName
    property var onDone: function () {}

    implicitWidth: TandrelSize.readableWidth
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: Math.min(result.width, TandrelSize.readableWidth) - 48
        spacing: 16

        TandrelStatusPill {
            text: qsTr("Connected")
            tone: "ok"
        }
        Text {
            objectName: "sentence"
            width: parent.width
            text: TandrelAppConnect.connectedText(result.client, result.deviceOnly, result.deviceName)
            textFormat: Text.PlainText
            font: TandrelFont.role("title")
            color: TandrelColor.text
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: qsTr("You can go back to your computer. Sending, deleting and anything that unlocks ask you first, unless you change it in Settings.")
            textFormat: Text.PlainText
            font: TandrelFont.text(12)
            color: TandrelColor.secondaryText
            wrapMode: Text.Wrap
        }
        TandrelPrimaryButtonStyle {
            id: done
            objectName: "done"
            width: parent.width
            onClicked: result.onDone()
            contentItem: DoneButtonLabel {
                color: done.labelColor
            }
        }
    }
}
