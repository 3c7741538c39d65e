import QtQuick
import TandrelDesign

// A short status in its tone: a dot and the text on the tone's faint tint.
Item {
    id: pill

    property string text
    property string tone: "neutral"
    readonly property color toneColor: TandrelColor.tone(tone)

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 8
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    TandrelShape {
        objectName: "tint"
        anchors.fill: parent
        radius: height / 2
        fillColor: Qt.alpha(pill.toneColor, TandrelColor.tintOpacity)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        TandrelShape {
            objectName: "dot"
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            fillColor: pill.toneColor
        }
        Text {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            textFormat: Text.PlainText
            font: TandrelFont.text(10, "medium")
            color: pill.toneColor
            Accessible.ignored: true
        }
    }
}
