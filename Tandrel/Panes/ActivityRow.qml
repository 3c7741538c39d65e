import QtQuick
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

    implicitWidth: 30 + 12 + texts.implicitWidth + 36 + pill.implicitWidth
    implicitHeight: Math.max(30, texts.implicitHeight, pill.implicitHeight)
    Accessible.role: Accessible.ListItem
    Accessible.name: word + ": " + text + ", " + time

    // Laid out by hand rather than by a layout: the log's rows are many, and each is a fixed
    // circle, the texts in what is left, and the pill at the trailing edge, all centred.
    TandrelShape {
        id: circle
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        height: 30
        radius: 15
        fillColor: Qt.alpha(TandrelColor.tone(row.tone), 0.12)
        Accessible.ignored: true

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
        id: texts
        x: circle.width + 12
        anchors.verticalCenter: parent.verticalCenter
        // Clear of the pill by a space of at least 12 points with 12 on either side of it.
        width: Math.max(0, row.width - x - 36 - pill.width)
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
    TandrelStatusPill {
        id: pill
        objectName: "statusPill"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.word
        tone: row.tone
        Accessible.ignored: true
    }
}
