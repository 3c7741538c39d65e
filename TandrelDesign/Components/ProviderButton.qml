import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// One outside identity provider's button: its mark when the app's images have it, else a symbol of
// ours in its place, and the title, on a surface capsule.
// AbstractButton keeps "action" for an Action of its own, so the fields sit on an item around it.
Item {
    id: root

    property string title
    property string asset
    property string fallback
    property var action: function () {}

    implicitWidth: Math.max(200, row.implicitWidth + 36)
    implicitHeight: TandrelSize.wideButtonHeight

    AbstractButton {
        id: button
        objectName: "button"
        anchors.fill: parent
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        containmentMask: TandrelCapsuleMask {
            item: button
        }
        onClicked: root.action()

        background: TandrelShape {
            radius: height / 2
            fillColor: TandrelColor.surface
        }
        contentItem: Item {
            Row {
                id: row
                anchors.centerIn: parent
                spacing: 10

                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18

                    TandrelVectorImage {
                        id: mark
                        objectName: "mark"
                        anchors.fill: parent
                        visible: valid
                        source: ":/assets/" + root.asset + ".svg"
                    }
                    TandrelSymbol {
                        objectName: "fallback"
                        anchors.fill: parent
                        visible: !mark.valid
                        name: root.fallback
                        color: TandrelColor.text
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.title
                    textFormat: Text.PlainText
                    font: TandrelFont.text(13, "medium")
                    color: TandrelColor.text
                }
            }
        }
    }
}
