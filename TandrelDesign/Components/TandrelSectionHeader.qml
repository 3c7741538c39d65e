import QtQuick
import TandrelDesign

// A section's title and, when there is one, a subtitle that wraps to as many lines as it needs.
// An empty subtitle still takes its row.
Column {
    id: header

    property string title
    property var subtitle: undefined
    readonly property bool hasSubtitle: subtitle !== undefined && subtitle !== null

    spacing: 4
    Accessible.role: Accessible.Heading
    Accessible.name: hasSubtitle ? title + ", " + subtitle : title

    Text {
        objectName: "title"
        width: header.width
        text: header.title
        textFormat: Text.PlainText
        font: TandrelFont.display(21)
        color: TandrelColor.text
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
    Text {
        objectName: "subtitle"
        visible: header.hasSubtitle
        width: header.width
        text: header.hasSubtitle ? header.subtitle : ""
        textFormat: Text.PlainText
        font: TandrelFont.text(12)
        color: TandrelColor.secondaryText
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
