import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// The choice between connecting through the companion app (recommended) and without it.
Column {
    id: choice

    property string appDetail
    property var onApp: function () {}
    property var onWithoutApp: function () {}

    spacing: 12

    component Choice: AbstractButton {
        id: button

        property string symbol
        property bool recommended: false
        property string title
        property string detail

        width: choice.width
        implicitWidth: 360
        implicitHeight: Math.max(TandrelSize.minTapTarget, row.implicitHeight + 32)
        Accessible.role: Accessible.Button
        Accessible.name: title + ". " + detail

        background: Item {
            TandrelCardSurface {
                anchors.fill: parent
                radius: TandrelRadius.card
            }
            TandrelShape {
                objectName: "recommendedBorder"
                visible: button.recommended
                anchors.fill: parent
                radius: TandrelRadius.card
                strokeWidth: 1.5
                strokeColor: TandrelColor.accent
            }
        }
        contentItem: Item {
            Row {
                id: row
                x: 16
                y: 16
                width: button.width - 32
                spacing: 12

                TandrelIconBadge {
                    anchors.verticalCenter: parent.verticalCenter
                    systemName: button.symbol
                    tone: button.recommended ? "accent" : "neutral"
                    size: 44
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.width - 44 - 14 - 2 * row.spacing
                    spacing: 2

                    Row {
                        spacing: 8

                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: button.title
                            textFormat: Text.PlainText
                            font: TandrelFont.style("body", "medium", text)
                            color: TandrelColor.text
                        }
                        TandrelStatusPill {
                            visible: button.recommended
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Recommended")
                            tone: "accent"
                        }
                    }
                    Text {
                        width: parent.width
                        text: button.detail
                        textFormat: Text.PlainText
                        font: TandrelFont.style("footnote", "regular", text)
                        color: TandrelColor.secondaryText
                        wrapMode: Text.Wrap
                    }
                }
                TandrelSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    name: "chevron.right"
                    color: TandrelColor.secondaryText
                    Accessible.ignored: true
                }
            }
        }
    }

    Choice {
        objectName: "withApp"
        symbol: "iphone"
        recommended: true
        title: qsTr("Continue with the Tandrel app")
        detail: choice.appDetail
        onClicked: choice.onApp()
    }
    Choice {
        objectName: "withoutApp"
        symbol: "key"
        title: qsTr("Connect without the app")
        detail: qsTr("Your Apple ID and a 6-digit code. Cloud services only. Home, Shortcuts and your Mac need the app.")
        onClicked: choice.onWithoutApp()
    }
}
