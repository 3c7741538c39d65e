import QtQuick
import TandrelDesign
import TandrelWindows

// The top of every welcome step: the lockup, the step's heading and its body text.
Column {
    id: header

    property string heading
    property string body
    property font bodyFont: TandrelFont.text(13)

    x: 32
    width: parent ? parent.width - 64 : implicitWidth
    topPadding: 56

    // The lockup keeps 16 more below it than the column's spacing.
    Item {
        width: lockup.width
        height: lockup.height + 16

        TandrelLockup {
            id: lockup
            objectName: "lockup"
            name: AppEnvironment.appDisplayName
            markSize: 28
        }
    }
    TandrelHeadline {
        objectName: "stepHeading"
        width: header.width
        text: header.heading
    }
    Text {
        objectName: "stepBody"
        width: header.width
        text: header.body
        textFormat: Text.PlainText
        font: header.bodyFont
        color: TandrelColor.secondaryText
        wrapMode: Text.Wrap
    }
}
