import QtQuick
import TandrelDesign

// A symbol in a tone beside a sentence that wraps.
Row {
    id: notice

    property string icon
    property string text
    property string tone: "neutral"

    spacing: 8

    TandrelSymbol {
        objectName: "noticeIcon"
        width: 15
        height: 15
        name: notice.icon
        color: TandrelColor.tone(notice.tone)
    }
    Text {
        objectName: "noticeText"
        width: notice.width > 0 ? notice.width - 23 : implicitWidth
        text: notice.text
        textFormat: Text.PlainText
        font: TandrelFont.text(12)
        color: TandrelColor.text
        wrapMode: Text.Wrap
    }
}
