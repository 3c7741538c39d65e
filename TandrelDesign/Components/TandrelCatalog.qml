import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// Every token and component of the design on one scrolling page, with sample data. Its three
// switches keep their state only while the page is open.
Flickable {
    id: catalog

    property bool mailOn: true
    property bool calendarShared: true
    property bool paused: false
    readonly property date built: new Date()
    readonly property string account: "a@example.com"
    readonly property var sampleAbilities: [
        { symbol: "envelope", text: "Read and search your Mail" },
        { symbol: "calendar", text: "See and add calendar events" },
        { symbol: "house", text: "Ask to control your Home, with your approval each time" }
    ]
    readonly property real pageWidth: width - 48

    implicitWidth: 720
    contentWidth: width
    contentHeight: page.implicitHeight + 48
    ScrollBar.vertical: ScrollBar {}

    component SectionTitle: TandrelEyebrow {
        color: TandrelColor.secondaryText
    }
    component OnSurface: Item {
        default property alias content: holder.data
        width: catalog.pageWidth
        implicitHeight: holder.childrenRect.height

        TandrelShape {
            anchors.fill: parent
            radius: TandrelRadius.large
            fillColor: TandrelColor.surfaceRaised
        }
        Item {
            id: holder
            width: parent.width
            height: childrenRect.height
        }
    }
    component CardList: Item {
        default property alias content: rows.data
        width: catalog.pageWidth
        implicitHeight: rows.implicitHeight

        TandrelCardSurface {
            anchors.fill: parent
            radius: TandrelRadius.large
        }
        Column {
            id: rows
            width: parent.width
        }
    }

    Rectangle {
        objectName: "pageBackground"
        parent: catalog
        anchors.fill: parent
        z: -1
        color: TandrelColor.background
    }

    Column {
        id: page
        x: 24
        y: 24
        width: catalog.pageWidth
        spacing: 24

        Text {
            text: "Tandrel"
            textFormat: Text.PlainText
            font: TandrelFont.role("hero", text)
            color: TandrelColor.text
        }

        SectionTitle { text: "Type scale" }
        Column {
            spacing: 8
            Repeater {
                model: ["hero", "largeTitle", "title", "headline", "body", "callout", "footnote", "caption", "eyebrow"]
                Text {
                    objectName: "role." + modelData
                    readonly property font roleFont: TandrelFont.role(modelData)
                    text: modelData + " · " + Math.round(roleFont.pixelSize) + " pt"
                    textFormat: Text.PlainText
                    font: roleFont
                    color: TandrelColor.text
                }
            }
        }

        SectionTitle { text: "Colour" }
        Row {
            spacing: 8
            Repeater {
                model: [TandrelColor.background, TandrelColor.surface, TandrelColor.surfaceRaised, TandrelColor.text,
                        TandrelColor.accent, TandrelColor.ok, TandrelColor.warn, TandrelColor.danger]
                TandrelShape {
                    objectName: "swatch" + index
                    width: 30
                    height: 30
                    radius: 15
                    fillColor: modelData
                    strokeWidth: 1
                    strokeColor: TandrelColor.hairline
                }
            }
        }

        SectionTitle { text: "Sign in" }
        TandrelPasskeyButton {
            width: catalog.pageWidth
            title: "Continue with passkey"
            biometry: "faceID"
        }
        TandrelSignInButtons {
            width: catalog.pageWidth
        }

        SectionTitle { text: "Connect an AI agent" }
        TandrelConnectChoice {
            width: catalog.pageWidth
            appDetail: "One Face ID, and you’re connected"
        }
        OnSurface {
            TandrelAuthorizeSheet {
                width: parent.width
                client: "Claude"
                account: catalog.account
                abilities: catalog.sampleAbilities
                biometry: "faceID"
            }
        }
        OnSurface {
            TandrelAuthorizeSheet {
                width: parent.width
                client: "Claude"
                account: catalog.account
                abilities: [catalog.sampleAbilities[0]]
                match: 42
                origin: "From a computer near Austin, US · Chrome"
                biometry: "faceID"
            }
        }
        OnSurface {
            TandrelConnectedResult {
                width: parent.width
                client: "Claude"
                deviceOnly: true
                deviceName: "this iPhone"
            }
        }
        CardList {
            TandrelPermissionRow {
                width: parent.width
                symbol: "calendar"
                title: "Calendars"
                reason: "So Claude can see your events when you ask"
                permissionState: "allowed"
            }
            TandrelPermissionRow {
                width: parent.width
                symbol: "house"
                title: "Home"
                reason: "So approved actions can reach your accessories"
                permissionState: "notAsked"
            }
            TandrelConsentRow {
                objectName: "calendarConsent"
                width: parent.width
                symbol: "calendar"
                data: "Calendar events"
                client: "Claude"
                isOn: catalog.calendarShared
                onIsOnChanged: catalog.calendarShared = isOn
            }
            TandrelPauseSwitch {
                objectName: "pauseSwitch"
                width: parent.width
                isPaused: catalog.paused
                onIsPausedChanged: catalog.paused = isPaused
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            TandrelStatusPill { text: "Runs now"; tone: "ok" }
            TandrelStatusPill { text: "Needs a tap"; tone: "accent" }
            TandrelStatusPill { text: "Needs the Mac app"; tone: "neutral" }
        }

        SectionTitle { text: "Waiting for you" }
        TandrelApprovalCard {
            width: catalog.pageWidth
            agent: "Claude"
            action: "Unlock the front door"
            target: "Home · Front Door"
            risk: 3
            expires: new Date(catalog.built.getTime() + 118 * 1000)
            onDecline: function () {}
        }
        Flow {
            width: catalog.pageWidth
            spacing: 8
            Repeater {
                model: TandrelRisk.allCases
                TandrelRiskBadge { risk: modelData }
            }
        }

        SectionTitle { text: "Connected sources" }
        CardList {
            TandrelSourceRow {
                objectName: "mailSource"
                width: parent.width
                source: TandrelSource.named("mail")
                sourceState: TandrelSourceState.connected("Used 2 min ago")
                isOn: catalog.mailOn
                onIsOnChanged: catalog.mailOn = isOn
            }
            TandrelSourceRow {
                width: parent.width
                source: TandrelSource.named("calendar")
                sourceState: TandrelSourceState.connected("4 calendars")
            }
            TandrelSourceRow {
                width: parent.width
                source: TandrelSource.named("home")
                sourceState: TandrelSourceState.needsApp("iPhone")
            }
            TandrelSourceRow {
                width: parent.width
                source: TandrelSource.named("shortcuts")
                sourceState: TandrelSourceState.needsAttention("Notifications are off")
            }
            TandrelSourceRow {
                width: parent.width
                source: TandrelSource.named("mac")
                sourceState: TandrelSourceState.off
            }
        }

        SectionTitle { text: "Activity" }
        CardList {
            TandrelActivityRow {
                width: parent.width
                text: "Turned off the living room lights"
                agent: "ChatGPT"
                at: catalog.built
                outcome: "done"
            }
            TandrelActivityRow {
                width: parent.width
                text: "Unlock the front door"
                agent: "Claude"
                at: catalog.built
                outcome: "declined"
            }
            TandrelActivityRow {
                width: parent.width
                text: "Run “Morning brief”"
                agent: "Claude"
                at: catalog.built
                outcome: "failed"
            }
        }

        SectionTitle { text: "Buttons" }
        Row {
            spacing: 8
            TandrelPrimaryButtonStyle { text: "Approve" }
            TandrelSecondaryButtonStyle { text: "Decline" }
            TandrelDestructiveButtonStyle { text: "Revoke" }
        }
    }
}
