import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// The large button that signs in with a passkey, naming the local authentication it will use.
// AbstractButton keeps "action" for an Action of its own, so the fields sit on an item around it.
Item {
    id: root

    property string title
    property string biometry: "passcode"
    property var action: function () {}
    // This button's own symbols: a passcode is a person with a key here, not the lock.
    readonly property string symbol: ({ faceID: "faceid", touchID: "touchid", opticID: "opticid" })[biometry]
                                     || "person.badge.key"

    implicitWidth: Math.max(200, row.implicitWidth + 36)
    implicitHeight: TandrelSize.wideButtonHeight

    AbstractButton {
        id: button
        objectName: "button"
        anchors.fill: parent
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.description: qsTr("Uses ") + TandrelBiometry.name(root.biometry)
        containmentMask: TandrelCapsuleMask {
            item: button
        }
        onClicked: root.action()

        background: TandrelShape {
            radius: height / 2
            fillColor: TandrelColor.primaryFill
        }
        contentItem: Item {
            Row {
                id: row
                anchors.centerIn: parent
                spacing: 10

                TandrelSymbol {
                    objectName: "symbol"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 17
                    height: 17
                    name: root.symbol
                    color: TandrelColor.onPrimary
                    Accessible.ignored: true
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.title
                    textFormat: Text.PlainText
                    font: TandrelFont.text(13, "medium")
                    color: TandrelColor.onPrimary
                }
            }
        }
    }
}
