import QtQuick
import TandrelDesign

// The layout the design's rows share: a badge, a title over an optional second line taking the
// width that is left, and whatever the row puts at its trailing end. Padded 12 and 16, at least 44
// high.
Item {
    id: row

    property string symbol
    property string tone: "accent"
    property string title
    property font titleFont: TandrelFont.style("body", "medium", title)
    property string detail
    property font detailFont: TandrelFont.style("footnote", "regular", detail)
    property int detailLines: 0
    property bool alignTop: false
    default property alias trailing: trailingArea.data

    implicitWidth: 360
    implicitHeight: Math.max(TandrelSize.minTapTarget, Math.max(badge.height, texts.implicitHeight, trailingArea.height) + 24)

    TandrelIconBadge {
        id: badge
        objectName: "badge"
        x: 16
        y: row.alignTop ? 12 : (row.height - height) / 2
        systemName: row.symbol
        tone: row.tone
        size: 34
    }
    Column {
        id: texts
        x: badge.x + badge.width + 12
        y: row.alignTop ? 12 : (row.height - height) / 2
        width: trailingArea.x - x - (trailingArea.width > 0 ? 12 : 0)
        spacing: 2

        Text {
            objectName: "title"
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            font: row.titleFont
            color: TandrelColor.text
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "detail"
            visible: row.detail !== ""
            width: parent.width
            text: row.detail
            textFormat: Text.PlainText
            font: row.detailFont
            color: TandrelColor.secondaryText
            wrapMode: Text.Wrap
            maximumLineCount: row.detailLines > 0 ? row.detailLines : 1000
            elide: row.detailLines > 0 ? Text.ElideRight : Text.ElideNone
        }
    }
    Row {
        id: trailingArea
        x: row.width - 16 - width
        y: (row.height - height) / 2
        spacing: 12
    }
}
