/*
 * Drives the welcome window of a running app against a local test service, from the click through
 * the HTTP requests to the live link. A test first registers the service's answers, then calls
 * open(), works the window through its named items and waits for the flow or the draft to change,
 * since replies arrive later. After that it reads the requests the service has kept. The two ways
 * to pair, by passkey and by code, get different device tokens, so the token on the link shows
 * which one was used.
 */
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Windows/WelcomeViewModel.h"
#include "support/SoftwarePasskeyAuthenticator.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// `rpId` has to match the one passkeySignIn() gives its authenticator, as a passkey belongs to one
// such id.
const QByteArray signInOptions = R"({"mode":"get","publicKey":{"challenge":"Y2hhbGxlbmdl","rpId":"127.0.0.1"}})";
const QByteArray pairAnswer = R"({"device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false},"token":"code-device-token"})";

// Pairs the device in the same answer that signs in, so no call to /device/pair follows.
// `aiConnected` is the one part that varies; it decides whether the choose step shows its notice.
QByteArray signInAnswer(bool aiConnected)
{
    return R"({"token":"session-1","account":{"id":"acc1"},"device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false},"deviceToken":"passkey-device-token","aiConnected":)"
        + QByteArray(aiConnected ? "true" : "false") + "}";
}

// The welcome window of a started app over the test service, its live link answered by the peer;
// `passkeys` is the sheet, none for this machine's, which cannot open.
class WelcomeEndToEnd : public testing::Test {
protected:
    // Call it inside ASSERT_NO_FATAL_FAILURE: a failed ASSERT here leaves only this function, and
    // the test would go on with a null window or flow.
    void open(std::shared_ptr<PasskeyCeremony> passkeys = nullptr)
    {
        service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
        WindowHarness::Options options;
        options.adjust = [this, passkeys](AppModel::Environment& environment) {
            // Copies the app's info and replaces one entry, so that the connector's address is the
            // test service and the other entries stay as they were.
            JSONObject members = environment.info.members();
            members.insert({ QStringLiteral("BridgeConnectorURL"), JSONValue(service.url().toString()) });
            environment.info = AppInfo(members);
            environment.transport = std::make_shared<NetworkTransport>();
            environment.passkeys = passkeys;
        };
        harness = std::make_unique<WindowHarness>(options);
        // The model is started before the window opens, so the window meets an app that is already
        // running.
        harness->model().start();
        window = harness->open("welcome");
        ASSERT_NE(window, nullptr) << qPrintable(harness->errors());
        flow = window->property("view").value<QQuickItem*>()->property("flow").value<WelcomeViewModel*>();
        ASSERT_NE(flow, nullptr);
    }

    // Turns the log's order round; the tests only ask whether a text is among them.
    QStringList logged() const
    {
        QStringList texts;
        for (const auto& entry : harness->model().log().entries())
            texts.prepend(entry.text);
        return texts;
    }

    QQuickItem* item(const char* name) const { return WindowHarness::find(window, name); }

    // A passkey of the account in the software authenticator, and the service's answers to its sign-in.
    std::shared_ptr<SoftwarePasskeyAuthenticator> passkeySignIn(bool aiConnected)
    {
        // A sign-in takes two calls: the options with the challenge first, then the session that
        // the passkey's answer buys.
        service.on("POST", "/app/v1/session/options", Reply::json(200, signInOptions));
        service.on("POST", "/app/v1/session", Reply::json(200, signInAnswer(aiConnected)));
        auto authenticator = std::make_shared<SoftwarePasskeyAuthenticator>(QStringLiteral("127.0.0.1"));
        authenticator->addPasskey("user-1");
        return authenticator;
    }

    // The order matters, as members are destroyed from the last to the first: the app in `harness`
    // goes before the peer and the service it talks to, and the peer before the service it was
    // built on. `window` and `flow` are plain pointers that own nothing.
    TestService service;
    WebSocketPeer peer { service };
    std::unique_ptr<WindowHarness> harness;
    QQuickWindow* window = nullptr;
    WelcomeViewModel* flow = nullptr;
};

} // namespace

TEST_F(WelcomeEndToEnd, WithoutAPasskeySheetTheCodeFromTheAgentPairsThisMacAndItsLinkSaysHello)
{
    // The options are answered, so what fails next is the sheet and not the request before it.
    service.on("POST", "/app/v1/session/options", Reply::json(200, signInOptions));
    service.on("POST", "/device/pair", Reply::json(200, pairAnswer));
    ASSERT_NO_FATAL_FAILURE(open());
    PairingDraft& draft = *flow->pairing();

    WindowHarness::click(item("onboarding.continue"));
    ASSERT_TRUE(WindowHarness::waitFor([&] { return draft.showsCode(); }, 10'000));
    EXPECT_EQ(draft.error(), "No Tandrel passkey could be used on this Mac. Ask your AI agent for a code and type it here.");
    EXPECT_TRUE(logged().contains("The passkey sheet did not open (Apple sign-in error 1004)"));
    ASSERT_NE(item("pairingError"), nullptr);
    EXPECT_TRUE(item("pairingError")->isVisible());

    QQuickItem* field = item("codeField");
    ASSERT_NE(field, nullptr);
    // Lower case with a hyphen: the field's text has to be brought into the form the request below
    // is checked for.
    WindowHarness::type(field, "7kq4-mz2p");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return flow->step() == WelcomeViewModel::Step::choose; }, 10'000));

    // Must be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(service.requests("/device/pair").size(), 1u);
    const JSONValue body = JSONValue::parse(QByteArrayView(service.requests("/device/pair").front().body));
    // The form hands the bridge "7KQ4MZ2P"; the device client writes a code in its wire form.
    EXPECT_EQ(body["code"], JSONValue("7KQ4-MZ2P"));
    EXPECT_EQ(body["name"], JSONValue(draft.sentName()));
    EXPECT_TRUE(logged().contains(QStringLiteral("Connected this Mac as “") + draft.sentName() + QStringLiteral("”")));
    // The link opens some time after the step changes. The links are tested first because last()
    // needs one to exist.
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !peer.links().empty() && !peer.last().texts.empty(); }));
    EXPECT_EQ(JSONValue::parse(QByteArrayView(peer.last().texts.front()))["type"], JSONValue("hello"));
}

TEST_F(WelcomeEndToEnd, ARefusedCodeStandsUnderTheField)
{
    service.on("POST", "/device/pair", Reply::json(404, R"({"error":"No such code."})"));
    ASSERT_NO_FATAL_FAILURE(open());
    WindowHarness::click(item("onboarding.otherWay"));
    WindowHarness::type(item("codeField"), "7KQ4MZ2P");
    QTest::keyClick(window, Qt::Key_Return);
    // The item is looked up afresh on each try and tested for null, as it may not exist until the
    // service has refused the code.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return item("pairingError") && item("pairingError")->isVisible(); }, 10'000));
    EXPECT_EQ(item("pairingError")->property("text").toString(),
        "That code didn't work. A code works once and only for 10 minutes. Ask your AI agent for a new one.");
    // A refusal leaves the flow at the connect step, with the field still there for another code.
    EXPECT_EQ(flow->step(), WelcomeViewModel::Step::connect);
    EXPECT_FALSE(harness->model().bridge().isPaired());
}

TEST_F(WelcomeEndToEnd, APasskeySignInPairsThroughTheAccountAndTheDeviceCallsCarryItsToken)
{
    auto authenticator = passkeySignIn(true);
    ASSERT_NO_FATAL_FAILURE(open(authenticator));

    WindowHarness::click(item("onboarding.continue"));
    ASSERT_TRUE(WindowHarness::waitFor([&] { return flow->step() == WelcomeViewModel::Step::choose; }, 10'000));
    // One ceremony, one session and no pairing request: the account's answer alone has paired this
    // Mac.
    EXPECT_EQ(authenticator->ceremonies(), 1);
    EXPECT_EQ(service.requests("/app/v1/session").size(), 1u);
    EXPECT_TRUE(service.requests("/device/pair").empty());
    EXPECT_FALSE(item("needsAIAppNotice")->isVisible());

    // A wait of its own, since the step can change before the link's request reaches the service.
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !service.requests("/device/ws").empty(); }));
    // The session answer holds two tokens; the link has to carry its `deviceToken`, not the
    // `token` of the session.
    EXPECT_EQ(service.requests("/device/ws").front().header("Authorization"), QByteArray("Bearer passkey-device-token"));
}

TEST_F(WelcomeEndToEnd, WhenTheServiceSeesNoAgentYetChooseSaysWhatToAddNext)
{
    auto authenticator = passkeySignIn(false);
    ASSERT_NO_FATAL_FAILURE(open(authenticator));

    WindowHarness::click(item("onboarding.continue"));
    // The missing agent does not hold up the sign-in: the flow reaches the same step as with one,
    // and only the notice differs.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return flow->step() == WelcomeViewModel::Step::choose; }, 10'000));
    QQuickItem* notice = item("needsAIAppNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->property("text").toString(),
        "This Mac is connected. Next, add Tandrel in the AI agent you already use, like Claude or ChatGPT.");
}
