import QtQuick
import TandrelDesign

// One request an AI agent is waiting on, with its countdown. The card reads the clock once a
// second and is expired from the moment the clock reaches expires; moving expires later makes it
// live again. Review is off once it has expired; Decline never is.
Item {
    id: card

    property string agent
    property string action
    property var target: undefined
    property int risk: 0
    property date expires: new Date()
    property var onReview: function () {}
    property var onDecline: null
    // Where the card reads the time; a test passes its own.
    property var clock: function () { return new Date() }
    property date now: clock()
    readonly property bool expired: now.getTime() >= expires.getTime()
    readonly property bool hasTarget: target !== undefined && target !== null
    readonly property string remaining: countdown(Math.max(0, expires.getTime() - now.getTime()))

    // Minutes and seconds, with hours in front when there are any.
    function countdown(milliseconds) {
        const total = Math.ceil(milliseconds / 1000)
        const hours = Math.floor(total / 3600)
        const minutes = Math.floor(total % 3600 / 60)
        const seconds = total % 60
        const pad = (n) => (n < 10 ? "0" : "") + n
        return hours > 0 ? hours + ":" + pad(minutes) + ":" + pad(seconds) : minutes + ":" + pad(seconds)
    }

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 36

    Timer {
        objectName: "clock"
        interval: 1000
        repeat: true
        running: !card.expired
        onTriggered: card.now = card.clock()
    }
    TandrelCardSurface {
        anchors.fill: parent
        radius: TandrelRadius.card
    }
    TandrelShape {
        x: 0
        y: 16
        width: 3
        height: card.height - 32
        radius: 1.5
        fillColor: TandrelColor.accent
        Accessible.ignored: true
    }
    Column {
        id: column
        x: 18
        y: 18
        width: card.width - 36
        spacing: 12

        Item {
            width: parent.width
            implicitHeight: Math.max(asks.implicitHeight, expiredPill.implicitHeight, countdownRow.implicitHeight)

            TandrelEyebrow {
                id: asks
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: card.agent + " asks"
                color: TandrelColor.accentText
            }
            TandrelStatusPill {
                id: expiredPill
                objectName: "expired"
                visible: card.expired
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Expired")
                tone: "neutral"
            }
            Row {
                id: countdownRow
                objectName: "countdown"
                visible: !card.expired
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Accessible.role: Accessible.Clock
                Accessible.name: qsTr("Expires ") + TandrelRelativeDate.text(card.expires, card.now)

                TandrelSymbol {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 11
                    height: 11
                    name: "clock"
                    color: TandrelColor.secondaryText
                }
                Text {
                    objectName: "remaining"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.remaining
                    textFormat: Text.PlainText
                    // The medium face's digits share one width, so the count does not jitter.
                    font: TandrelFont.text(10, "medium")
                    color: TandrelColor.secondaryText
                    Accessible.ignored: true
                }
            }
        }
        Text {
            objectName: "action"
            width: parent.width
            text: card.action
            textFormat: Text.PlainText
            font: TandrelFont.role("title", card.action)
            color: TandrelColor.text
            wrapMode: Text.Wrap
        }
        Row {
            spacing: 8

            TandrelRiskBadge {
                anchors.verticalCenter: parent.verticalCenter
                risk: card.risk
            }
            Text {
                objectName: "target"
                visible: card.hasTarget
                anchors.verticalCenter: parent.verticalCenter
                text: card.hasTarget ? card.target : ""
                textFormat: Text.PlainText
                font: TandrelFont.style("footnote", "regular", text)
                color: TandrelColor.secondaryText
                maximumLineCount: 1
            }
        }
        Row {
            topPadding: 4
            spacing: 8

            TandrelPrimaryButtonStyle {
                objectName: "review"
                text: qsTr("Review")
                enabled: !card.expired
                onClicked: card.onReview()
            }
            TandrelSecondaryButtonStyle {
                objectName: "decline"
                visible: typeof card.onDecline === "function"
                text: qsTr("Decline")
                onClicked: card.onDecline()
            }
        }
    }
}
