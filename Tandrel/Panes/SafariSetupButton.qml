import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// "Show Me How": a popover with the one Safari setting app control needs and a button that opens
// Safari, closing the popover first.
Item {
    id: setup

    property bool shown: false
    // Called once the popover is closed.
    property var openSafari: null

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    onShownChanged: shown ? popover.open() : popover.close()

    TandrelSecondaryButtonStyle {
        id: button
        objectName: "showMeHow"
        text: "Show Me How"
        onClicked: setup.shown = !setup.shown
    }
    Popover {
        id: popover
        objectName: "safariPopover"
        onClosed: setup.shown = false

        contentItem: Column {
            spacing: 12

            Text {
                objectName: "safariSteps"
                width: popover.availableWidth
                text: "In Safari, choose Safari, then Settings, then Advanced, and turn on “Show features for web developers”. Then, under Developer, turn on “Allow JavaScript from Apple Events”."
                textFormat: Text.PlainText
                font: TandrelFont.text(13)
                color: TandrelColor.text
                wrapMode: Text.Wrap
            }
            TandrelSecondaryButtonStyle {
                objectName: "openSafari"
                text: "Open Safari"
                onClicked: {
                    setup.shown = false;
                    if (typeof setup.openSafari === "function")
                        setup.openSafari();
                }
            }
        }
    }
}
