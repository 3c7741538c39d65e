import QtQuick
import TandrelDesign
import TandrelWindows

// An AI agent's request to connect, from a connect link: its sheet while it waits, the confirmation
// once approved, or why there is nothing to approve.
SceneWindow {
    id: window

    objectName: "connectWindow"
    title: AppEnvironment.appDisplayName
    width: 520
    height: Math.max(240, content.implicitHeight)

    onVisibleChanged: if (visible) AppEnvironment.activateApp()

    ConnectWindowModel {
        id: connect
        environment: AppEnvironment
        onFinished: window.close()
    }

    Item {
        id: content
        anchors.fill: parent
        implicitHeight: connect.phase === "waiting" ? sheet.implicitHeight
                      : connect.phase === "connected" ? result.implicitHeight : message.implicitHeight + 48

        TandrelAuthorizeSheet {
            id: sheet
            objectName: "authorizeSheet"
            visible: connect.phase === "waiting"
            width: parent.width
            client: connect.client
            account: connect.account
            abilities: TandrelAbility.list(connect.scopes)
            match: connect.match
            origin: connect.origin
            // Asked once: the platform answers afresh on every read.
            Component.onCompleted: biometry = TandrelBiometry.current
            canApprove: !connect.busy
            canDeny: !connect.busy
            notice: connect.notice !== "" ? connect.notice : undefined
            onApprove: () => connect.approve()
            onDeny: () => connect.decline()
        }
        TandrelConnectedResult {
            id: result
            objectName: "connectedResult"
            visible: connect.phase === "connected"
            width: parent.width
            client: connect.client
            deviceOnly: connect.deviceOnly
            deviceName: connect.deviceName
            onDone: () => window.close()
        }
        Column {
            id: message
            objectName: "connectFailure"
            visible: connect.phase === "gone" || connect.phase === "failed"
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 12

            Text {
                objectName: "connectFailureTitle"
                width: parent.width
                text: "Couldn't connect this Mac"
                textFormat: Text.PlainText
                font: TandrelFont.semibold(TandrelFont.role("headline", text))
                color: TandrelColor.text
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            Notice {
                objectName: "connectNotice"
                width: parent.width
                icon: "exclamationmark.triangle"
                text: connect.notice
                tone: "danger"
            }
            Item {
                width: parent.width
                height: closeButton.implicitHeight

                TandrelSecondaryButtonStyle {
                    id: closeButton
                    objectName: "closeConnect"
                    anchors.right: parent.right
                    text: "Close"
                    onClicked: window.close()
                }
            }
        }
    }

    Shortcut {
        sequence: StandardKey.Cancel
        enabled: message.visible
        onActivated: window.close()
    }
}
