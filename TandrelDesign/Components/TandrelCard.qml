import QtQuick
import TandrelDesign

// Content inset on a card surface that takes the width it is offered; the content keeps to the
// leading edge.
Item {
    id: card

    property real padding: TandrelSpace.gutter
    default property alias content: body.data

    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: body.childrenRect.height + 2 * padding

    TandrelCardSurface {
        anchors.fill: parent
        radius: TandrelRadius.card
    }
    Item {
        id: body
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: card.height - 2 * card.padding
    }
}
