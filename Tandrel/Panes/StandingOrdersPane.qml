import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign
import TandrelWindows

// What asks first is set in the AI agent's connector settings: this pane says so and shows, for each
// AI agent with a guide, the steps that lead there.
Pane {
    id: pane

    objectName: "StandingOrdersPane"
    title: "What asks first"
    subtitle: orders.title

    StandingOrdersPaneModel {
        id: orders
        environment: AppEnvironment
    }

    PaneSection {
        objectName: "intro"
        footerContent: Column {
            spacing: 6

            FooterLabel {
                objectName: "neverSentNote"
                width: parent.width
                icon: "lock.shield"
                text: orders.neverSent
            }
            FooterLabel {
                objectName: "keychainNote"
                width: parent.width
                icon: "key"
                text: orders.keychainNote
            }
        }

        Text {
            objectName: "introText"
            text: orders.intro
            textFormat: Text.PlainText
            font: TandrelFont.text(13)
            color: TandrelColor.text
            wrapMode: Text.Wrap
        }
    }
    Repeater {
        model: orders.guides

        delegate: Column {
            id: guide

            required property var modelData

            objectName: "guide." + modelData.name
            width: parent ? parent.width - parent.leftPadding - parent.rightPadding : 0
            spacing: 8

            TandrelEyebrow {
                objectName: "guideHeader"
                x: 8
                width: parent.width - 16
                text: "In " + guide.modelData.name
                color: TandrelColor.secondaryText
            }
            PaneSection {
                width: guide.width
                model: guide.modelData.steps
                delegate: Row {
                    // "number" and "text".
                    required property var modelData

                    objectName: "step"
                    spacing: 10

                    // A box of its own keeps the numbers in one column whatever the digits' widths.
                    Text {
                        objectName: "stepNumber"
                        width: 18
                        text: modelData.number
                        textFormat: Text.PlainText
                        font: TandrelFont.text(13)
                        color: TandrelColor.secondaryText
                        horizontalAlignment: Text.AlignRight
                    }
                    Text {
                        objectName: "stepText"
                        width: parent.width - 28
                        text: modelData.text
                        textFormat: Text.PlainText
                        font: TandrelFont.text(13)
                        color: TandrelColor.text
                        wrapMode: Text.Wrap
                    }
                }
            }
            AbstractButton {
                objectName: "helpLink"
                visible: guide.modelData.help !== ""
                x: 8
                hoverEnabled: true
                text: guide.modelData.name + " help"
                Accessible.role: Accessible.Link
                Accessible.name: text
                background: null
                contentItem: Text {
                    text: parent.text
                    textFormat: Text.PlainText
                    font: TandrelFont.text(13)
                    color: TandrelColor.accentText
                }
                onClicked: orders.openHelp(guide.modelData.name)
            }
        }
    }
}
