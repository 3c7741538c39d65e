import QtQuick
import TandrelDesign

// The sheet on which the person approves an AI agent's connection: what it asks, the number to
// compare when there is one, where the request came from, what the agent will be able to do, and
// Approve and Decline, each enabled only while its flag allows.
Item {
    id: sheet

    property string client
    property string account
    property var abilities: []
    property var match: undefined
    property var origin: undefined
    property string biometry: "passcode"
    property var onApprove: function () {}
    property var onDeny: function () {}
    property bool canApprove: true
    property bool canDeny: true
    property var notice: undefined
    property var note: undefined
    // The comparison number's size; Qt 6.4 scales no text with a system setting, so it stays 44.
    property real matchSize: 44
    readonly property bool hasMatch: match !== undefined && match !== null
    readonly property string matchText: hasMatch ? TandrelAppConnect.matchText(match) : ""
    readonly property string title: hasMatch ? TandrelAppConnect.allowTitle(client)
                                             : "Approve " + client + " for " + account

    function present(value) {
        return value !== undefined && value !== null
    }

    implicitWidth: TandrelSize.readableWidth
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: Math.min(sheet.width, TandrelSize.readableWidth) - 48
        spacing: 16

        TandrelEyebrow {
            width: parent.width
            text: qsTr("New connection")
            color: TandrelColor.accentText
        }
        Text {
            objectName: "title"
            width: parent.width
            text: sheet.title
            textFormat: Text.PlainText
            font: TandrelFont.role("title", sheet.title)
            color: TandrelColor.text
            wrapMode: Text.Wrap
        }
        Row {
            objectName: "match"
            visible: sheet.hasMatch
            width: parent.width
            spacing: 16
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Number ") + sheet.matchText + ". " + TandrelAppConnect.codeWarning

            Item {
                id: panel
                objectName: "matchPanel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(88, panelColumn.implicitWidth)
                height: panelColumn.implicitHeight + 16
                Accessible.ignored: true

                TandrelCardSurface {
                    anchors.fill: parent
                    radius: TandrelRadius.card
                }
                Column {
                    id: panelColumn
                    anchors.centerIn: parent

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("Number")
                        textFormat: Text.PlainText
                        font: TandrelFont.text(10, "medium")
                        color: TandrelColor.secondaryText
                    }
                    Text {
                        objectName: "matchText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: sheet.matchText
                        textFormat: Text.PlainText
                        // Qt 6.4 switches no font features: the medium face's digits share one width.
                        font: TandrelFont.text(sheet.matchSize, "medium")
                        color: TandrelColor.text
                    }
                }
            }
            Text {
                objectName: "warning"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - panel.width - parent.spacing
                text: TandrelAppConnect.codeWarning
                textFormat: Text.PlainText
                font: TandrelFont.style("callout", "regular", text)
                color: TandrelColor.secondaryText
                wrapMode: Text.Wrap
                Accessible.ignored: true
            }
        }
        Text {
            objectName: "account"
            visible: sheet.hasMatch
            width: parent.width
            text: sheet.account
            textFormat: Text.PlainText
            font: TandrelFont.style("footnote", "regular", text)
            color: TandrelColor.secondaryText
            wrapMode: Text.Wrap
        }
        Row {
            objectName: "origin"
            visible: sheet.present(sheet.origin)
            width: parent.width
            spacing: 6

            TandrelSymbol {
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                name: "desktopcomputer"
                color: TandrelColor.secondaryText
            }
            Text {
                width: parent.width - 18
                text: sheet.present(sheet.origin) ? sheet.origin : ""
                textFormat: Text.PlainText
                font: TandrelFont.text(10)
                color: TandrelColor.secondaryText
                wrapMode: Text.Wrap
            }
        }
        Row {
            objectName: "note"
            visible: sheet.present(sheet.note)
            width: parent.width
            spacing: 6

            TandrelSymbol {
                width: 12
                height: 12
                name: "lock"
                color: TandrelColor.secondaryText
            }
            Text {
                objectName: "noteText"
                width: parent.width - 18
                text: sheet.present(sheet.note) ? sheet.note : ""
                textFormat: Text.PlainText
                font: TandrelFont.style("footnote", "regular", text)
                color: TandrelColor.secondaryText
                wrapMode: Text.Wrap
            }
        }
        Item {
            objectName: "abilities"
            width: parent.width
            height: abilityRows.implicitHeight + 32

            TandrelCardSurface {
                anchors.fill: parent
                radius: TandrelRadius.card
            }
            Column {
                id: abilityRows
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12

                Repeater {
                    model: sheet.abilities

                    Row {
                        width: abilityRows.width
                        spacing: 12
                        Accessible.role: Accessible.ListItem
                        Accessible.name: modelData.text

                        TandrelIconBadge {
                            anchors.verticalCenter: parent.verticalCenter
                            systemName: modelData.symbol
                            tone: "accent"
                            size: 34
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 46
                            text: modelData.text
                            textFormat: Text.PlainText
                            font: TandrelFont.style("callout", "regular", text)
                            color: TandrelColor.text
                            wrapMode: Text.Wrap
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
        Text {
            objectName: "consent"
            width: parent.width
            text: qsTr("Sending, deleting and anything that unlocks ask you first, unless you change it in Settings. You can disconnect ")
                  + sheet.client + qsTr(" at any time.")
            textFormat: Text.PlainText
            font: TandrelFont.text(10)
            color: TandrelColor.secondaryText
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "notice"
            visible: sheet.present(sheet.notice)
            width: parent.width
            text: sheet.present(sheet.notice) ? sheet.notice : ""
            textFormat: Text.PlainText
            font: TandrelFont.style("footnote", "medium", text)
            color: TandrelColor.secondaryText
            wrapMode: Text.Wrap
        }
        Column {
            width: parent.width
            spacing: 8

            TandrelPrimaryButtonStyle {
                id: approve
                objectName: "button.connectApprove"
                width: parent.width
                enabled: sheet.canApprove
                onClicked: sheet.onApprove()
                contentItem: FullWidthButtonLabel {
                    symbol: TandrelBiometry.symbol(sheet.biometry)
                    text: TandrelBiometry.approveTitle(sheet.biometry)
                    color: approve.labelColor
                }
            }
            TandrelSecondaryButtonStyle {
                id: decline
                objectName: "button.connectDecline"
                width: parent.width
                enabled: sheet.canDeny
                onClicked: sheet.onDeny()
                contentItem: FullWidthButtonLabel {
                    text: qsTr("Decline")
                    color: decline.labelColor
                }
            }
        }
    }
}
