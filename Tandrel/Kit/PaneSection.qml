import QtQuick
import TandrelDesign

// One section of a pane form: its eyebrow header, its rows on a card with a hairline between two
// rows, and its footer; each part only when it has something to show. The rows are the items given,
// or one made by `delegate` for each entry of `model` (its `modelData`), with the items given shown
// in their place while the model is empty.
Column {
    id: section

    property string header
    property string footer
    // In place of the footer's text, when it needs more than a sentence.
    property Component footerContent: null
    // Shown after the rows, above the footer: a notice about the rows, say.
    property Component note: null
    default property list<Item> rows
    property var model: []
    property Component delegate: null
    readonly property bool listsModel: delegate !== null && model.length > 0
    readonly property int rowCount: listsModel ? model.length : rows.length

    width: parent ? parent.width - (parent.leftPadding || 0) - (parent.rightPadding || 0) : implicitWidth
    spacing: 8

    Text {
        objectName: "sectionHeader"
        visible: section.header !== ""
        leftPadding: 8
        text: section.header.toLocaleUpperCase()
        textFormat: Text.PlainText
        font: TandrelFont.tracked(TandrelFont.role("eyebrow", text), TandrelFont.tracking("eyebrow"))
        color: TandrelColor.secondaryText
        Accessible.role: Accessible.Heading
        Accessible.name: section.header
    }
    Item {
        id: card
        objectName: "card"
        visible: section.rowCount > 0
        width: section.width
        height: cardRows.height

        TandrelCardSurface {
            anchors.fill: parent
            radius: 20
        }
        Column {
            id: cardRows
            width: parent.width

            Repeater {
                model: section.listsModel ? section.model : section.rows.length

                delegate: Item {
                    id: slot

                    required property int index
                    required property var modelData
                    property Item row: null

                    objectName: "cardRow"
                    width: cardRows.width
                    // Whole points, so every rule below a row lands on a pixel of its own.
                    height: Math.ceil(Math.max(44, (row ? row.implicitHeight : 0) + 24))

                    Component.onCompleted: {
                        row = section.listsModel ? section.delegate.createObject(slot, { modelData: slot.modelData }) : section.rows[index];
                        row.parent = slot;
                        row.x = 16;
                        row.width = Qt.binding(() => slot.width - 32);
                        row.y = Qt.binding(() => (slot.height - row.height) / 2);
                    }

                    Hairline {
                        objectName: "divider"
                        visible: slot.index < section.rowCount - 1
                        x: 16
                        y: slot.height - height
                        width: slot.width - 16
                    }
                }
            }
        }
    }
    Loader {
        objectName: "sectionNote"
        active: section.note !== null
        visible: active
        x: 8
        width: section.width - 16
        sourceComponent: section.note
    }
    Loader {
        objectName: "sectionFooterContent"
        active: section.footerContent !== null
        visible: active
        x: 8
        width: section.width - 16
        sourceComponent: section.footerContent
    }
    Text {
        objectName: "sectionFooter"
        visible: section.footer !== "" && section.footerContent === null
        width: section.width
        leftPadding: 8
        rightPadding: 8
        text: section.footer
        textFormat: Text.PlainText
        font: TandrelFont.text(12)
        color: TandrelColor.secondaryText
        wrapMode: Text.Wrap
    }
}
