import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// A choice of one among a few segments on a raised capsule. The chosen segment sits on the primary
// fill in its label colour, the others are plain text on the capsule, so the choice reads at a
// glance in either appearance. It shows `current` and reports a choice through `chosen`.
Item {
    id: picker

    // Each segment's `value` and `title`, in order.
    property var options: []
    property string current
    // A segment's object name is this followed by its value.
    property string namePrefix
    property string title
    property string tooltip
    property int fontSize: 13

    signal chosen(string value)

    implicitWidth: segments.implicitWidth + 4
    implicitHeight: segments.implicitHeight + 4
    Accessible.role: Accessible.PageTabList
    Accessible.name: title

    HoverHandler {
        id: hover
    }
    ToolTip.text: tooltip
    ToolTip.visible: hover.hovered && tooltip !== ""
    ToolTip.delay: 600

    TandrelShape {
        objectName: "track"
        anchors.fill: parent
        radius: height / 2
        fillColor: TandrelColor.surfaceRaised
        strokeWidth: 1
        strokeColor: TandrelColor.hairline
    }
    Row {
        id: segments
        x: 2
        y: 2

        Repeater {
            model: picker.options

            delegate: AbstractButton {
                id: segment

                required property var modelData
                readonly property bool selected: picker.current === modelData.value

                objectName: picker.namePrefix + modelData.value
                padding: picker.fontSize > 12 ? 5 : 4
                leftPadding: 12
                rightPadding: 12
                hoverEnabled: true
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.title
                Accessible.selected: selected
                onClicked: picker.chosen(modelData.value)

                background: Item {
                    TandrelShape {
                        objectName: "selection"
                        anchors.fill: parent
                        visible: segment.selected || segment.hovered
                        radius: height / 2
                        fillColor: segment.selected ? TandrelColor.primaryFill : Qt.alpha(TandrelColor.text, 0.06)
                    }
                    TandrelShape {
                        objectName: "focusRing"
                        visible: segment.visualFocus
                        anchors.fill: parent
                        radius: height / 2
                        strokeWidth: 2
                        strokeColor: Qt.alpha(TandrelColor.accent, 0.6)
                    }
                }
                // As wide as the title in the chosen weight, so choosing moves no segment.
                contentItem: Item {
                    implicitWidth: Math.ceil(chosenWidth.advanceWidth)
                    implicitHeight: label.implicitHeight

                    TextMetrics {
                        id: chosenWidth
                        font: TandrelFont.text(picker.fontSize, "medium")
                        text: segment.modelData.title
                    }
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: segment.modelData.title
                        textFormat: Text.PlainText
                        font: TandrelFont.text(picker.fontSize, segment.selected ? "medium" : "regular")
                        color: segment.selected ? TandrelColor.onPrimary : TandrelColor.text
                    }
                }
            }
        }
    }
}
