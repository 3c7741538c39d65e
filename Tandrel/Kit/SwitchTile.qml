import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// A switch on a card of its own, for the overview's grid: the icon, the title and the switch on top,
// the detail below with room for two lines whatever its length, and under it the notice of a switch
// this machine could not confirm. A click on the card outside the switch calls `open` when given.
Item {
    id: tile

    property string title
    property string detail
    property bool isOn: false
    // Only the switch is disabled, so the card still opens its pane.
    property bool switchEnabled: true
    // An app's bundle identifier; when empty, `symbol` on a tinted circle stands for it.
    property string appIcon
    property string symbol
    // A glyph of the design in place of the symbol.
    property string glyph
    property var set: null
    property var open: null
    // The switch's short name when its change needs the person's confirmation ("keychain").
    property string switchName

    implicitWidth: 240
    implicitHeight: content.implicitHeight + 32

    TandrelCardSurface {
        anchors.fill: parent
        radius: 18
    }
    MouseArea {
        objectName: "card"
        anchors.fill: parent
        cursorShape: typeof tile.open === "function" ? Qt.PointingHandCursor : Qt.ArrowCursor
        containmentMask: QtObject {
            function contains(point: point): bool {
                const r = 18;
                const x = Math.min(Math.max(point.x, r), tile.width - r);
                const y = Math.min(Math.max(point.y, r), tile.height - r);
                return point.x >= 0 && point.x <= tile.width && point.y >= 0 && point.y <= tile.height
                    && Math.hypot(point.x - x, point.y - y) <= r;
            }
        }
        onClicked: if (typeof tile.open === "function") tile.open()
    }
    Column {
        id: content
        x: 16
        y: 16
        width: tile.width - 32
        spacing: 8

        // The icon, the title in what is left, and the switch at the trailing edge, centred on one
        // line; laid out by hand, as the grid holds several tiles.
        Item {
            width: parent.width
            height: Math.max(28, title.implicitHeight, toggle.implicitHeight)

            AppleAppIcon {
                id: icon
                objectName: "appIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: tile.appIcon !== ""
                bundleID: tile.appIcon
                size: 28
                dimmed: !tile.isOn
            }
            Rectangle {
                objectName: "symbolCircle"
                anchors.verticalCenter: parent.verticalCenter
                visible: tile.appIcon === ""
                width: 28
                height: 28
                radius: 14
                color: tile.isOn ? Qt.alpha(TandrelColor.accent, 0.14) : TandrelColor.surfaceRaised
                Accessible.ignored: true

                TandrelSymbol {
                    anchors.centerIn: parent
                    visible: tile.glyph === ""
                    width: 16
                    height: 16
                    name: tile.symbol
                    color: tile.isOn ? TandrelColor.accentText : TandrelColor.secondaryText
                }
                TandrelGlyphIcon {
                    objectName: "glyph"
                    anchors.centerIn: parent
                    visible: tile.glyph !== ""
                    size: 18
                    glyph: tile.glyph
                    color: tile.isOn ? TandrelColor.accentText : TandrelColor.secondaryText
                }
            }
            Text {
                id: title
                objectName: "title"
                x: 28 + 12
                anchors.verticalCenter: parent.verticalCenter
                // A space of at least 8 points before the switch, 12 on either side of it.
                width: Math.max(0, parent.width - x - 12 - 8 - 12 - toggle.width)
                text: tile.title
                textFormat: Text.PlainText
                font: TandrelFont.style("body", "medium", tile.title)
                color: TandrelColor.text
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            TandrelSwitchStyle {
                id: toggle
                objectName: "switch." + tile.title
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: tile.title
                detail: tile.detail
                isOn: tile.isOn
                enabled: tile.switchEnabled
                set: tile.set
            }
        }
        Text {
            id: detailLine
            objectName: "detail"
            width: parent.width
            // Two lines of room, however many the detail needs.
            height: twoLines.implicitHeight
            text: tile.detail
            textFormat: Text.PlainText
            font: TandrelFont.style("callout", "regular", tile.detail)
            color: TandrelColor.secondaryText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            ToolTip.text: tile.detail
            ToolTip.visible: detailHover.hovered && tile.detail !== ""

            HoverHandler {
                id: detailHover
            }
            Text {
                id: twoLines
                visible: false
                text: "X\nX"
                font: detailLine.font
            }
        }
        // Made only once there is something to say, which most tiles never have.
        Loader {
            width: parent.width
            active: tile.switchName !== "" && (AppEnvironment.switchNotices[tile.switchName] || "") !== ""
            visible: active
            sourceComponent: SwitchNotice {
                switchName: tile.switchName
            }
        }
    }
}
