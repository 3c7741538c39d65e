/*
 * Runs ConnectFlow against a local TestService with a software passkey, from taking a link to
 * loading, approving or declining its request. The fixture serves the sign-in and request routes,
 * and flow() builds a ConnectFlow around the fixture's shared session store, device tokens and
 * log. Two flows in one test therefore see the same session, as two runs of the app would. The
 * tests check the outcome shown to the user together with the requests that reached the service,
 * since several cases must send nothing.
 */
#include "Tandrel/Connect/ConnectFlow.h"

#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "support/Await.h"
#include "support/SoftwarePasskeyAuthenticator.h"
#include "support/TestService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Holds a dash and an underscore besides letters and digits, so the link test also shows that an
// ID with those characters is taken.
const QString requestID = QStringLiteral("Ab0-_cdEFghIJklMNopQRs");
const QByteArray requestPath = "/app/v1/requests/" + requestID.toLatin1();
// Served both for signing in and for approving. Its rpId equals the one the fixture's
// authenticator is made with.
const QByteArray options = R"({"mode":"get","publicKey":{"challenge":"Y2hhbGxlbmdl","rpId":"127.0.0.1"}})";

// A passkey sheet that ends with one of the platform's errors.
class FailingCeremony : public PasskeyCeremony {
public:
    explicit FailingCeremony(int code) : m_code(code) { }
    QCoro::Task<Answer> perform(Request) override
    {
        throw PasskeyCeremonyError(m_code);
        // Never reached, but it makes this function a coroutine. The error then comes out where
        // the task is awaited, not out of the call to perform().
        co_return Answer {};
    }

private:
    int m_code;
};

class ConnectFlowTest : public testing::Test {
protected:
    ConnectFlowTest()
    {
        authenticator->addPasskey("user-1");
        service.on("POST", "/app/v1/session/options", Reply::json(200, options));
        service.on("POST", "/app/v1/session",
            Reply::json(200, R"({"token":"s","account":{"id":"acc1","appleAccount":"ada@icloud.example"}})"));
        service.on("GET", requestPath, Reply::json(200, R"({"clientName":"Notes Agent","match":"","scopes":["notes"]})"));
        service.on("POST", requestPath + "/options", Reply::json(200, options));
        service.on("POST", requestPath + "/approve", Reply::json(200, R"({"ok":true})"));
    }

    // Builds a flow over the fixture's stores. With configured false the account part stays empty,
    // which stands for an app without a service address. The bridge is passed as a bare pointer,
    // so it must outlive the flow.
    std::unique_ptr<ConnectFlow> flow(std::shared_ptr<PasskeyCeremony> passkeys, BridgeGlue* bridge = nullptr, bool configured = true)
    {
        ConnectFlow::Parts parts;
        if (configured)
            parts.account.emplace(service.url(), std::make_shared<NetworkTransport>(), session, deviceTokens);
        parts.passkeys = std::move(passkeys);
        // The empty entry and the capitals are there on purpose: a link to alt.example must still
        // match "Alt.Example".
        parts.hosts = { "connect.example", "", "Alt.Example" };
        parts.appName = "Tandrel";
        parts.log = log;
        parts.bridge = bridge;
        parts.deviceName = [] { return QStringLiteral("Studio"); };
        return std::make_unique<ConnectFlow>(std::move(parts));
    }

    // Gives the JSON body of the newest request to the path. back() needs at least one such
    // request, so call it only after a step that sends one.
    QJsonObject lastBody(const QByteArray& path) const
    {
        return QJsonDocument::fromJson(service.requests(path).back().body).object();
    }

    TestService service;
    // Declared before log, which takes the folder's path when it is built.
    QTemporaryDir folder;
    std::shared_ptr<ActivityLog> log = std::make_shared<ActivityLog>(folder.path());
    std::shared_ptr<MemoryTokenStore> session = std::make_shared<MemoryTokenStore>();
    std::shared_ptr<MemoryTokenStore> deviceTokens = std::make_shared<MemoryTokenStore>();
    std::shared_ptr<SoftwarePasskeyAuthenticator> authenticator = std::make_shared<SoftwarePasskeyAuthenticator>("127.0.0.1");
};

} // namespace

TEST_F(ConnectFlowTest, TakesOnlyConnectLinksToItsHostsAndScheme)
{
    auto connect = flow(authenticator);
    int requested = 0;
    QObject::connect(connect.get(), &ConnectFlow::requested, [&] { ++requested; });
    const struct {
        const char* link;
        bool taken;
    } cases[] = {
        { "tandrelmac://connect#Ab0-_cdEFghIJklMNopQRs", true },
        { "https://connect.example/connect#Ab0-_cdEFghIJklMNopQRs", true },
        { "https://alt.example/connect/#Ab0-_cdEFghIJklMNopQRs", true },
        { "https://other.example/connect#Ab0-_cdEFghIJklMNopQRs", false },
        { "tandrelmac://connect#too-short", false },
        { "tandrelmac://home-helper#Ab0-_cdEFghIJklMNopQRs", false },
        { "tandrelmac://connect", false },
    };
    int taken = 0;
    for (const auto& row : cases) {
        EXPECT_EQ(connect->take(QUrl(row.link)), row.taken) << row.link;
        taken += row.taken;
    }
    // One signal for each link taken: three of the seven rows, and none for the four refused ones.
    EXPECT_EQ(requested, taken);
    // The refused rows come last, so this also shows that a refused link leaves the request taken
    // earlier in place.
    EXPECT_EQ(connect->requestID(), requestID);
    EXPECT_TRUE(service.requests().empty()) << "taking a link sends nothing";
}

TEST_F(ConnectFlowTest, SignsInFirstAndShowsTheSignedInAccount)
{
    auto connect = flow(authenticator);
    const ConnectOutcome shown = awaitTask(connect->load(requestID));
    ASSERT_EQ(shown.outcome, ConnectOutcome::Case::waiting) << qPrintable(shown.text);
    EXPECT_EQ(shown.account, "ada@icloud.example");
    EXPECT_EQ(shown.request->clientName, "Notes Agent");
    // Two calls sign in and the third fetches the request, which is why the account is already
    // known when the request is shown.
    ASSERT_EQ(service.requests().size(), 3u);
    EXPECT_EQ(service.requests()[0].path(), "/app/v1/session/options");
    EXPECT_EQ(service.requests()[0].body, "{}") << "options for signing in, not for a new passkey";
    EXPECT_EQ(service.requests()[1].path(), "/app/v1/session");
    EXPECT_EQ(session->load(), "s");

    // A session kept from an earlier run names no account.
    auto later = flow(authenticator);
    EXPECT_EQ(awaitTask(later->load(requestID)).account, "your account");
    // One more than the three before: the stored session spares both sign-in calls, and with them
    // goes the answer that names the account.
    EXPECT_EQ(service.requests().size(), 4u);
}

TEST_F(ConnectFlowTest, ASheetThatCannotBeUsedSaysNoPasskeyAndClosingItSaysNothing)
{
    const struct {
        int code;
        ConnectOutcome::Case outcome;
        const char* text;
    } cases[] = {
        { PasskeyCeremonyError::Failed, ConnectOutcome::Case::failed, "No Tandrel passkey could be used on this Mac." },
        { PasskeyCeremonyError::NotInteractive, ConnectOutcome::Case::failed, "No Tandrel passkey could be used on this Mac." },
        { PasskeyCeremonyError::Canceled, ConnectOutcome::Case::cancelled, "" },
    };
    // Each row meets the same error twice, first in the sign-in that load() needs, then in the
    // approval.
    for (const auto& row : cases) {
        auto connect = flow(std::make_shared<FailingCeremony>(row.code));
        const ConnectOutcome signIn = awaitTask(connect->load(requestID));
        EXPECT_EQ(signIn.outcome, row.outcome) << row.code;
        EXPECT_EQ(signIn.text, row.text) << row.code;

        // With a session in the store approve() has no sign-in to do, so the error comes from the
        // approval's own passkey sheet.
        session->save("s");
        const ConnectOutcome approval = awaitTask(connect->approve(requestID, ConnectRequest { "Notes Agent" }));
        EXPECT_EQ(approval.outcome, row.outcome) << row.code;
        EXPECT_EQ(approval.text, row.text) << row.code;
        // Without this the next row's load() would find a session and skip the sign-in it is meant
        // to fail in.
        session->remove();
    }
    // The sheet fails before the approval is sent, so neither the service nor the activity log
    // hears of it.
    EXPECT_TRUE(service.requests(requestPath + "/approve").empty());
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(ConnectFlowTest, APairedMacApprovesUnderItsNameWithoutPairingAgain)
{
    // Stored before the bridge is made, and shared with it through deviceTokens, so the bridge
    // counts as paired without going through pairing.
    deviceTokens->save("device-token");
    BridgeGlue::Parts parts;
    parts.config = BrandConfig { "Tandrel", service.url(), std::nullopt };
    parts.transport = std::make_shared<NetworkTransport>();
    parts.deviceTokens = deviceTokens;
    parts.appName = "Tandrel";
    parts.supportFolder = folder.path();
    BridgeGlue bridge(std::move(parts), log);
    ASSERT_TRUE(bridge.isPaired());
    session->save("s");

    // Made after the bridge, so it is destroyed first and its pointer to the bridge stays valid.
    auto connect = flow(authenticator, &bridge);
    const ConnectOutcome approved = awaitTask(connect->approve(requestID, ConnectRequest { "Notes Agent" }));
    EXPECT_EQ(approved.outcome, ConnectOutcome::Case::connected) << qPrintable(approved.text);
    const QJsonObject body = lastBody(requestPath + "/approve");
    // The name comes from the deviceName callback in flow(). A paired Mac sends it without a
    // "device" entry.
    EXPECT_EQ(body.value("deviceName").toString(), "Studio");
    EXPECT_FALSE(body.contains("device"));
    ASSERT_EQ(log->entries().size(), 1u) << "no second pairing";
    EXPECT_EQ(log->entries().front().text, "Approved the connection of “Notes Agent”");
}

TEST_F(ConnectFlowTest, WithoutAServiceAddressEveryStepSaysThisVersionCannotConnect)
{
    // No account part and no bridge. The three steps must each end in the same text before
    // anything is sent.
    auto connect = flow(authenticator, nullptr, false);
    const QString text = "This version of Tandrel can't connect. Download the latest version from the website.";
    EXPECT_EQ(awaitTask(connect->load(requestID)).text, text);
    EXPECT_EQ(awaitTask(connect->approve(requestID, ConnectRequest { "Notes Agent" })).text, text);
    EXPECT_EQ(awaitTask(connect->decline(requestID, ConnectRequest { "Notes Agent" })).text, text);
    EXPECT_TRUE(service.requests().empty());
}
