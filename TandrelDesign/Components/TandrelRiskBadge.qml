import QtQuick
import TandrelDesign

// A risk's title and symbol on a capsule of its tone, read out with what the risk means.
Item {
    id: badge

    property int risk: 0
    readonly property color toneColor: TandrelColor.tone(TandrelRisk.tone(risk))

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 8
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr(TandrelRisk.title(risk)) + ". " + qsTr(TandrelRisk.explanation(risk))

    TandrelShape {
        objectName: "tint"
        anchors.fill: parent
        radius: height / 2
        fillColor: Qt.alpha(badge.toneColor, TandrelColor.tintOpacity)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        TandrelSymbol {
            anchors.verticalCenter: parent.verticalCenter
            width: 11
            height: 11
            name: TandrelRisk.symbol(badge.risk)
            color: badge.toneColor
        }
        Text {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: TandrelRisk.title(badge.risk)
            textFormat: Text.PlainText
            font: TandrelFont.text(10, "medium")
            color: badge.toneColor
            Accessible.ignored: true
        }
    }
}
