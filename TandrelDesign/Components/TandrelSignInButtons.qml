import QtQuick
import QtQuick.Controls.Basic
import TandrelDesign

// The sign-in buttons of outside identity providers. There is no platform Sign in with Apple
// button here, so the first is a capsule of our own: black in the light appearance and white in
// the dark. Pressing it hands appleRequest a request object (requestedScopes, nonce and state,
// for the caller to fill) and then appleCompletion a result of authorization and error; nothing
// here can authorise, so the result carries the error. Without onGoogle there is no Google button.
Column {
    id: buttons

    property var appleRequest: function (request) {}
    property var appleCompletion: function (result) {}
    property var onGitHub: function () {}
    property var onGoogle: null

    spacing: 12

    AbstractButton {
        id: apple
        objectName: "apple"
        width: buttons.width
        implicitWidth: 200
        implicitHeight: TandrelSize.wideButtonHeight
        Accessible.role: Accessible.Button
        Accessible.name: label.text
        containmentMask: TandrelCapsuleMask {
            item: apple
        }
        onClicked: {
            const request = { requestedScopes: [], nonce: "", state: "" }
            buttons.appleRequest(request)
            buttons.appleCompletion({ authorization: null, request: request,
                                      error: qsTr("Sign in with Apple isn’t available on this computer.") })
        }

        background: TandrelShape {
            objectName: "appleFill"
            radius: height / 2
            fillColor: Appearance.dark ? "white" : "black"
        }
        contentItem: Item {
            Text {
                id: label
                anchors.centerIn: parent
                text: qsTr("Continue with Apple")
                textFormat: Text.PlainText
                font: TandrelFont.text(13, "medium")
                color: Appearance.dark ? "black" : "white"
            }
        }
    }
    ProviderButton {
        objectName: "gitHub"
        width: buttons.width
        title: "Continue with GitHub"
        asset: "GitHubMark"
        fallback: "chevron.left.forwardslash.chevron.right"
        action: () => buttons.onGitHub()
    }
    ProviderButton {
        objectName: "google"
        visible: typeof buttons.onGoogle === "function"
        width: buttons.width
        title: "Continue with Google"
        asset: "GoogleMark"
        fallback: "g.circle"
        action: () => buttons.onGoogle()
    }
}
