import QtQuick
import TandrelDesign

// Before the first-run setup is finished: the mark, what is left to do, and the way back to it.
Item {
    id: view

    property var action: null

    Column {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, view.width - 64)
        spacing: 16

        TandrelBrandMark {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 72
            glow: true
        }
        Text {
            objectName: "finishHeading"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Finish setting up"
            textFormat: Text.PlainText
            font: TandrelFont.semibold(TandrelFont.role("largeTitle", text))
            color: TandrelColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "finishLine"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, view.width - 64)
            text: "Connect this Mac to your AI agent and choose what it may use."
            textFormat: Text.PlainText
            font: TandrelFont.text(13)
            color: TandrelColor.secondaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: continueButton.width
            height: continueButton.height + 8

            TandrelPrimaryButtonStyle {
                id: continueButton
                objectName: "continueSetup"
                y: 8
                text: "Continue Setup"
                onClicked: if (typeof view.action === "function") view.action()
            }
        }
    }
}
