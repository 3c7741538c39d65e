import QtQuick
import TandrelDesign

// A tall card: a status pill, a headline that wraps and is never cut, and a footer the caller gives,
// held at the bottom when the banner is taller than its content.
Item {
    id: banner

    property string pill
    property string tone: "neutral"
    property string headline
    property real minHeight: 160
    default property alias footer: footerArea.data
    readonly property bool hasFooter: footerArea.children.length > 0

    implicitWidth: Math.max(top.implicitWidth, footerArea.childrenRect.width) + 40
    implicitHeight: Math.max(minHeight, 40 + top.implicitHeight + (hasFooter ? 12 + footerArea.height : 0))
    Accessible.role: Accessible.StaticText
    Accessible.name: pill + ", " + headline

    TandrelShape {
        anchors.fill: parent
        radius: TandrelRadius.card
        fillColor: TandrelColor.surface
    }
    Column {
        id: top
        x: 20
        y: 20
        width: banner.width - 40
        spacing: 12

        TandrelStatusPill {
            text: banner.pill
            tone: banner.tone
            Accessible.ignored: true
        }
        Text {
            objectName: "headline"
            width: parent.width
            text: banner.headline
            textFormat: Text.PlainText
            font: TandrelFont.role("title", banner.headline)
            color: TandrelColor.text
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
    }
    Item {
        id: footerArea
        x: 20
        width: banner.width - 40
        height: childrenRect.height
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
    }
}
