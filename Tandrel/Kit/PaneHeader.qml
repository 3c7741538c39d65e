import QtQuick
import TandrelDesign

// The small upper-case subtitle above the pane's large title.
Column {
    objectName: "paneHeader"

    property string title
    property string subtitle

    spacing: 8

    TandrelEyebrow {
        text: parent.subtitle
        color: TandrelColor.secondaryText
    }
    Text {
        objectName: "paneTitle"
        width: parent.width
        text: parent.title
        textFormat: Text.PlainText
        font: TandrelFont.role("largeTitle", text)
        color: TandrelColor.text
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
