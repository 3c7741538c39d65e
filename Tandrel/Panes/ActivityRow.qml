import QtQuick
import QtQuick.Layouts
import TandrelDesign

// One entry of the activity log: its kind's symbol on a faint circle of the kind's tone, the text
// (selectable, wrapping) over its time of day, and the kind's status word at the trailing edge.
Item {
    id: row

    property string text
    property string time
    property string symbol
    property string tone: "neutral"
    property string word

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight
    Accessible.role: Accessible.ListItem
    Accessible.name: word + ": " + text + ", " + time

    RowLayout {
        id: layout
        anchors.fill: parent
        spacing: 12

        Item {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 30
            implicitHeight: 30
            Accessible.ignored: true

            TandrelShape {
                anchors.fill: parent
                radius: 15
                fillColor: Qt.alpha(TandrelColor.tone(row.tone), 0.12)
            }
            TandrelSymbol {
                objectName: "kindSymbol"
                anchors.centerIn: parent
                width: 16
                height: 16
                name: row.symbol
                color: TandrelColor.tone(row.tone)
            }
        }
        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            TextEdit {
                objectName: "entryText"
                width: parent.width
                text: row.text
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                selectByKeyboard: true
                wrapMode: TextEdit.Wrap
                font: TandrelFont.style("body", "regular", row.text)
                color: TandrelColor.text
                selectionColor: Qt.alpha(TandrelColor.accent, 0.3)
                selectedTextColor: TandrelColor.text
                Accessible.ignored: true
            }
            Text {
                objectName: "entryTime"
                text: row.time
                textFormat: Text.PlainText
                font: TandrelFont.text(10)
                color: TandrelColor.secondaryText
                Accessible.ignored: true
            }
        }
        Item {
            Layout.minimumWidth: 12
            implicitWidth: 12
        }
        TandrelStatusPill {
            objectName: "statusPill"
            Layout.alignment: Qt.AlignVCenter
            text: row.word
            tone: row.tone
            Accessible.ignored: true
        }
    }
}
