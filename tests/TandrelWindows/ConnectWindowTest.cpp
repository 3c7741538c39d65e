/*
 * Drives the connect window end to end: a link opens it, the network transport fetches the request
 * from a local test service, and clicks on the sheet approve or decline it. The fixture sets up
 * the account, the passkey and the common replies, then starts the model. A test registers its own
 * replies, opens the link, waits for a phase, and then checks the window, the recorded requests,
 * the keychain or the activity log. The keychain and the ceremony are shared with the running
 * model, so a test can read what was stored or hold the passkey step midway.
 */
#include "DeviceBridge/Cloud/KeychainTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "Platform/MemoryKeychain.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "support/Latch.h"
#include "support/SoftwarePasskeyAuthenticator.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

const QString identifier = QStringLiteral("app.tandrel.windows");
const QString requestID = QStringLiteral("Ab0-_cdEFghIJklMNopQRs");
// Built from requestID, so it has to stay below it: constants of one file are initialised in the
// order they are defined.
const QByteArray requestPath = "/app/v1/requests/" + requestID.toLatin1();
const QByteArray challenge = "approve-challenge";

QJsonObject jsonBody(const RecordedRequest& request)
{
    // A body that is not a JSON object gives an empty object, so a later lookup fails its
    // comparison instead of crashing.
    return QJsonDocument::fromJson(request.body).object();
}

QString b64(const QByteArray& bytes)
{
    // The URL alphabet without padding: the 17 bytes of the challenge become 23 characters, where
    // plain base64 would end in one "=".
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The software authenticator behind a latch the test can hold shut.
class HeldCeremony : public PasskeyCeremony {
public:
    explicit HeldCeremony(std::shared_ptr<SoftwarePasskeyAuthenticator> sheet) : sheet(std::move(sheet)) { }
    // The request is taken by value so that the coroutine owns it while it is suspended at the
    // latch.
    QCoro::Task<Answer> perform(Request request) override
    {
        // Read once, when the ceremony starts: setting held after that has no effect on a call
        // already past this point.
        if (held)
            co_await latch.wait();
        co_return co_await sheet->perform(std::move(request));
    }

    std::shared_ptr<SoftwarePasskeyAuthenticator> sheet;
    bool held = false;
    Latch latch;
};

// The windows over the TLS test service, signed in to the account from an earlier run, with the
// software authenticator as the passkey sheet.
class ConnectWindowTest : public testing::Test {
protected:
    // The model starts on the last line, once the token, the reply and the environment it depends
    // on are in place. Only a session token is stored, so the account is signed in while this Mac
    // has no device token yet.
    ConnectWindowTest()
    {
        credential = authenticator->addPasskey("user-1");
        KeychainTokenStore::sessionToken(keychain, identifier).save("session-token");
        service.on("POST", requestPath + "/options", [](const RecordedRequest&) {
            const QJsonObject publicKey { { "challenge", b64(challenge) }, { "rpId", "127.0.0.1" } };
            return Reply::json(200, QJsonDocument(QJsonObject { { "mode", "get" }, { "publicKey", publicKey } }).toJson());
        });
        WindowHarness::Options options;
        // Capturing this is sound because the harness is a member of the fixture and is destroyed
        // before the members used here.
        options.adjust = [this](AppModel::Environment& environment) {
            JSONObject members = environment.info.members();
            // Replaces the address if the app's info already has one, so the model talks to the
            // test service.
            members.insert_or_assign("BridgeConnectorURL", JSONValue(service.url().toString()));
            environment.info = AppInfo(std::move(members));
            environment.keychain = keychain;
            environment.transport = std::make_shared<NetworkTransport>();
            environment.passkeys = ceremony;
        };
        harness = std::make_unique<WindowHarness>(std::move(options));
        harness->defaults().setValue("td.capture.deviceName", "Studio");
        harness->model().start();
    }

    // Also used to change the answer midway: one test first registers a 404 for this path and then
    // calls this to bring the request back.
    void answerRequest(const QByteArray& json) { service.on("GET", requestPath, Reply::json(200, json)); }

    // Returns as soon as the window exists, which may be before the request has loaded, so callers
    // go on to wait for a phase. It gives nullptr if no window appears in time. A connect window
    // still open from before would satisfy the wait at once.
    QQuickWindow* openLink()
    {
        harness->model().openURL(QUrl("tandrelmac://connect#" + requestID));
        if (!WindowHarness::waitFor([&] { return harness->router().window("connect") != nullptr; }))
            return nullptr;
        return harness->router().window("connect");
    }
    // The first visible item in this order decides, and "loading" is what remains when none of the
    // three shows. An item has to exist even while hidden, since it is asked for its visibility
    // directly.
    QString phase(QQuickWindow* window) const
    {
        return WindowHarness::find(window, "authorizeSheet")->isVisible() ? "waiting"
            : WindowHarness::find(window, "connectedResult")->isVisible() ? "connected"
            : WindowHarness::find(window, "connectNotice")->isVisible()   ? "notice"
                                                                           : "loading";
    }
    bool waitForPhase(QQuickWindow* window, const QString& wanted)
    {
        return WindowHarness::waitFor([&] { return phase(window) == wanted; }, 10'000);
    }
    // Prepending reverses the log: entries A, B come out as B, A. Each line carries its kind, as
    // in "declined: Declined the connection…".
    QStringList lines() const
    {
        QStringList texts;
        for (const auto& entry : harness->model().log().entries())
            texts.prepend(ActivityLog::toWire(entry.kind) + ": " + entry.text);
        return texts;
    }

    // The order matters: the peer is built on the service and the ceremony on the authenticator.
    // The harness comes last so that it is destroyed first, while the service and keychain its
    // model uses still exist.
    TestService service;
    WebSocketPeer peer { service };
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    std::shared_ptr<SoftwarePasskeyAuthenticator> authenticator = std::make_shared<SoftwarePasskeyAuthenticator>("127.0.0.1");
    std::shared_ptr<HeldCeremony> ceremony = std::make_shared<HeldCeremony>(authenticator);
    // Names the passkey added in the constructor, and later finds the public key to verify the
    // signature with.
    QByteArray credential;
    std::unique_ptr<WindowHarness> harness;
};

} // namespace

TEST_F(ConnectWindowTest, ALinkShowsTheRequestAndApprovingPairsThisMac)
{
    // An empty match means there are no digits to compare, which gives the "Approve … for your
    // account" title and a false hasMatch.
    answerRequest(R"({"clientName":"Notes Agent","match":"","scopes":["notes"],"origin":"Safari on a Mac in Lyon"})");
    const QByteArray device = R"({"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false})";
    service.on("POST", requestPath + "/approve", Reply::json(200, R"({"ok":true,"device":)" + device + R"(,"token":"fresh-device-token"})"));
    QQuickWindow* window = openLink();
    ASSERT_NE(window, nullptr) << qPrintable(harness->errors());
    ASSERT_TRUE(waitForPhase(window, "waiting"));
    QQuickItem* sheet = WindowHarness::find(window, "authorizeSheet");
    EXPECT_EQ(WindowHarness::find(sheet, "title")->property("text"), "Approve Notes Agent for your account");
    EXPECT_EQ(sheet->property("abilities").toList().size(), 1);
    EXPECT_EQ(sheet->property("origin").toString(), "Safari on a Mac in Lyon");
    EXPECT_FALSE(sheet->property("hasMatch").toBool());

    // Counted before the click, so that the request fetched for the link is left out and the first
    // entry of sent is the call for the passkey options.
    const size_t before = service.requests().size();
    WindowHarness::click(WindowHarness::find(sheet, "button.connectApprove"));
    ASSERT_TRUE(waitForPhase(window, "connected")) << qPrintable(lines().join('\n'));
    std::vector<RecordedRequest> sent(service.requests().begin() + before, service.requests().end());
    // A lower bound, not an exact count, because a newly paired app goes on to open its link and
    // may already have sent more.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].path(), requestPath + "/options");
    EXPECT_EQ(sent[1].path(), requestPath + "/approve");
    const QJsonObject body = jsonBody(sent[1]);
    EXPECT_EQ(body.value("challenge").toString(), b64(challenge));
    EXPECT_EQ(body.value("device").toObject(), (QJsonObject { { "name", "Studio" }, { "platform", "macos" } }));
    // The name travels only inside the device object, not as a field of its own.
    EXPECT_FALSE(body.contains("deviceName"));
    const QJsonObject response = body.value("credential").toObject().value("response").toObject();
    const auto bytes = [&](const char* key) {
        return QByteArray::fromBase64(response.value(QLatin1String(key)).toString().toLatin1(), QByteArray::Base64UrlEncoding);
    };
    // Checks the signature with the key of the stored passkey and the challenge the service handed
    // out, which ties the approval to both.
    EXPECT_EQ(SoftwarePasskeyAuthenticator::verifyAssertion(authenticator->publicKey(credential), "127.0.0.1", challenge,
                  bytes("clientDataJSON"), bytes("authenticatorData"), bytes("signature")),
        QString());

    EXPECT_EQ(KeychainTokenStore::deviceToken(keychain, identifier).load(), "fresh-device-token");
    EXPECT_TRUE(lines().contains("approved: Approved the connection of “Notes Agent”"));
    EXPECT_TRUE(lines().contains("pairing: Connected this Mac as “Studio”"));
    // The links are tested first because last() needs one; the wait then goes on until that link
    // has sent a text.
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !peer.links().empty() && !peer.last().texts.empty(); }));
    EXPECT_TRUE(peer.last().texts.front().contains("\"hello\""));
    EXPECT_EQ(WindowHarness::find(window, "sentence")->property("text"), "Connected. Notes Agent can now use your iCloud.");

    WindowHarness::click(WindowHarness::find(window, "done"));
    EXPECT_TRUE(WindowHarness::waitFor([&] { return harness->router().window("connect") == nullptr; }));
}

TEST_F(ConnectWindowTest, AMatchAsksWhetherToAllowAndShowsItsTwoDigits)
{
    // The match is a number here, and 7 has to appear as "07", padded to two digits. Its presence
    // also turns the title into a question.
    answerRequest(R"({"clientName":"Notes Agent","match":7,"scopes":["notes","calendar"]})");
    QQuickWindow* window = openLink();
    ASSERT_NE(window, nullptr) << qPrintable(harness->errors());
    ASSERT_TRUE(waitForPhase(window, "waiting"));
    QQuickItem* sheet = WindowHarness::find(window, "authorizeSheet");
    EXPECT_EQ(WindowHarness::find(sheet, "title")->property("text"), "Allow Notes Agent to use your iCloud?");
    EXPECT_EQ(WindowHarness::find(sheet, "matchText")->property("text"), "07");
    EXPECT_EQ(sheet->property("abilities").toList().size(), 2);
}

TEST_F(ConnectWindowTest, DecliningSaysSoAndCloses)
{
    // A request without scopes still reaches the sheet and can be answered.
    answerRequest(R"({"clientName":"Notes Agent","match":"","scopes":[]})");
    service.on("POST", requestPath + "/decline", Reply::json(200, "{}"));
    QQuickWindow* window = openLink();
    ASSERT_NE(window, nullptr) << qPrintable(harness->errors());
    ASSERT_TRUE(waitForPhase(window, "waiting"));
    WindowHarness::click(WindowHarness::find(window, "button.connectDecline"));
    // The window goes away without a further click, unlike after an approval, where Done closes
    // it.
    EXPECT_TRUE(WindowHarness::waitFor([&] { return harness->router().window("connect") == nullptr; }, 10'000));
    // Asserted, not expected, because the next line reads the first element.
    ASSERT_EQ(service.requests(requestPath + "/decline").size(), 1u);
    EXPECT_EQ(service.requests(requestPath + "/decline").front().body, "{}");
    EXPECT_TRUE(lines().contains("declined: Declined the connection of “Notes Agent”"));
}

TEST_F(ConnectWindowTest, ARequestThatIsGoneOrAnsweredSaysSo)
{
    service.on("GET", requestPath, Reply::json(404, R"({"error":"No such request."})"));
    QQuickWindow* window = openLink();
    ASSERT_NE(window, nullptr) << qPrintable(harness->errors());
    ASSERT_TRUE(waitForPhase(window, "notice"));
    EXPECT_EQ(WindowHarness::find(WindowHarness::find(window, "connectNotice"), "noticeText")->property("text"),
        "This request is no longer waiting. Ask your AI agent to connect again.");
    QQuickItem* title = WindowHarness::find(window, "connectFailureTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text"), "Couldn't connect this Mac");
    QQuickItem* close = WindowHarness::find(window, "closeConnect");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    // The button's lower edge in window coordinates: its own height is mapped from the item to the
    // scene and must not pass the window's height.
    EXPECT_LE(close->mapToScene(QPointF(0, close->height())).y(), window->height()) << "the button lies inside the window";
    WindowHarness::click(close);
    // The old window has to be gone before the link is opened again, or openLink would find it at
    // once and return it.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return harness->router().window("connect") == nullptr; }));

    // Escape closes it as well.
    window = openLink();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForPhase(window, "notice"));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return harness->router().window("connect") == nullptr; }));

    // The same link again, once the request is back but already answered elsewhere.
    answerRequest(R"({"clientName":"Notes Agent","match":"","scopes":[]})");
    // The HTTP status is a success; only "ok": false says that the request was answered elsewhere.
    service.on("POST", requestPath + "/approve", Reply::json(200, R"({"ok":false})"));
    window = openLink();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForPhase(window, "waiting"));
    WindowHarness::click(WindowHarness::find(window, "button.connectApprove"));
    QQuickItem* sheet = WindowHarness::find(window, "authorizeSheet");
    // This outcome appears as a notice inside the sheet, not as the separate notice that a 404
    // leads to, so the wait is on the sheet's property and not on a phase.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return sheet->property("notice").toString() == "This request was already answered."; }, 10'000))
        << qPrintable(sheet->property("notice").toString());
    EXPECT_TRUE(sheet->property("canApprove").toBool()) << "the person may try again";
    EXPECT_EQ(KeychainTokenStore::deviceToken(keychain, identifier).load(), std::nullopt);
}

TEST_F(ConnectWindowTest, AWindowClosedWhileThePasskeySheetWaitsIsNotTouchedWhenItEnds)
{
    answerRequest(R"({"clientName":"Notes Agent","match":"","scopes":[]})");
    // The reply has no device and no token, so this test looks for the approval in the log and not
    // for a pairing.
    service.on("POST", requestPath + "/approve", Reply::json(200, R"({"ok":true})"));
    QQuickWindow* window = openLink();
    ASSERT_NE(window, nullptr) << qPrintable(harness->errors());
    ASSERT_TRUE(waitForPhase(window, "waiting"));
    // Set before the click, since the ceremony looks at it only when it begins.
    ceremony->held = true;
    QQuickItem* approve = WindowHarness::find(window, "button.connectApprove");
    WindowHarness::click(approve);
    // A waiter at the latch proves that the approval has reached the passkey step; closing the
    // window earlier would test something else.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return !ceremony->latch.waiting.empty(); }, 10'000));
    EXPECT_FALSE(approve->isEnabled()) << "Approve waits while the call runs";
    EXPECT_FALSE(WindowHarness::find(window, "button.connectDecline")->isEnabled());

    window->close();
    ASSERT_TRUE(WindowHarness::waitFor([&] { return harness->router().window("connect") == nullptr; }));
    // Opened only after the window is gone, so the rest of the approval runs without it. From here
    // on neither window nor approve may be used.
    ceremony->latch.open();
    // Closing the window does not cancel the approval: it is still sent, exactly once, and then
    // logged.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return service.requests(requestPath + "/approve").size() == 1; }, 10'000));
    EXPECT_TRUE(WindowHarness::waitFor([&] { return lines().contains("approved: Approved the connection of “Notes Agent”"); }));
}
