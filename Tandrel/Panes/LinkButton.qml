import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// A plain button in accent text, for a section's way to more.
AbstractButton {
    id: button

    padding: 0
    background: null
    Accessible.name: text
    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: TandrelFont.text(12, "medium")
        color: TandrelColor.accentText
    }
}
