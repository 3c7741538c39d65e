import QtQuick
import TandrelDesign

// The big heading of a welcome step.
Text {
    textFormat: Text.PlainText
    font: TandrelFont.role("hero", text)
    color: TandrelColor.text
    wrapMode: Text.Wrap
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
