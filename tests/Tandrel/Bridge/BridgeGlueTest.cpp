#include "Tandrel/Bridge/BridgeGlue.h"

#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Texts/UserMessage.h"
#include "support/FakeExecutor.h"
#include "support/SoftwarePasskeyAuthenticator.h"
#include "support/TestService.h"
#include "support/Await.h"
#include "support/WebSocketPeer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

const QByteArray pairAnswer = R"({"device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false},"token":"secret-device-token"})";

// A token store whose delete fails, as a keychain that refuses can.
class StuckTokenStore : public MemoryTokenStore {
public:
    using MemoryTokenStore::MemoryTokenStore;
    void remove() override { throw std::runtime_error("The keychain refused to delete the item."); }
};

const QByteArray signInOptions = R"({"mode":"get","publicKey":{"challenge":"Y2hhbGxlbmdl","rpId":"127.0.0.1"}})";
const QByteArray account = R"("account":{"id":"acc1"})";
const QByteArray device = R"("device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false})";

// A passkey sheet that ends as the test says.
class ScriptedCeremony : public PasskeyCeremony {
public:
    explicit ScriptedCeremony(std::optional<int> error) : m_error(error) { }
    QCoro::Task<Answer> perform(Request) override
    {
        if (m_error)
            throw PasskeyCeremonyError(*m_error);
        co_return Registration { "id", "client data", "attestation", std::nullopt, std::nullopt };
    }

private:
    std::optional<int> m_error;
};

class BridgeGlueTest : public testing::Test {
protected:
    std::unique_ptr<BridgeGlue> bridge(std::shared_ptr<TokenStore> tokens, bool configured = true, bool mayApprove = false)
    {
        BridgeGlue::Parts parts;
        if (configured)
            parts.config = BrandConfig { "Tandrel", service.url(), std::nullopt };
        parts.transport = std::make_shared<NetworkTransport>();
        parts.deviceTokens = std::move(tokens);
        parts.sessionTokens = sessionTokens;
        parts.passkeys = passkeys;
        parts.appName = "Tandrel";
        parts.mayApprove = [mayApprove] { return mayApprove; };
        parts.supportFolder = folder.path();
        return std::make_unique<BridgeGlue>(std::move(parts), log);
    }

    QStringList lines() const
    {
        QStringList texts;
        for (const auto& entry : log->entries())
            texts << ActivityLog::toWire(entry.kind) + ": " + entry.text;
        return texts;
    }

    QTemporaryDir folder;
    std::shared_ptr<ActivityLog> log = std::make_shared<ActivityLog>(folder.path());
    TestService service;
    std::shared_ptr<MemoryTokenStore> sessionTokens = std::make_shared<MemoryTokenStore>();
    std::shared_ptr<PasskeyCeremony> passkeys; // none: the sheet cannot open here
};

} // namespace

TEST_F(BridgeGlueTest, PairingStoresTheTokenLogsAndSendsTheApproverRole)
{
    service.on("POST", "/device/pair", Reply::json(200, pairAnswer));
    service.on("POST", "/device/settings", Reply::json(200, "{}"));
    auto tokens = std::make_shared<MemoryTokenStore>();
    auto glue = bridge(tokens, true, true);
    EXPECT_EQ(glue->state(), BridgeGlue::State::unpaired);
    EXPECT_FALSE(glue->isPaired());

    awaitTask(glue->pair("abcd 2345", "Studio"));
    EXPECT_TRUE(glue->isPaired());
    EXPECT_EQ(tokens->load(), QStringLiteral("secret-device-token"));
    EXPECT_EQ(lines(), QStringList { "pairing: Connected this Mac as “Studio”" });
    ASSERT_EQ(service.requests("/device/settings").size(), 1u);
    EXPECT_EQ(service.requests("/device/settings").front().body, R"({"canApprove":true})");
}

TEST_F(BridgeGlueTest, ARefusedCodeIsThrownUnchangedAndChangesNothing)
{
    service.on("POST", "/device/pair", Reply::json(404, R"({"error":"No such code."})"));
    auto glue = bridge(std::make_shared<MemoryTokenStore>());
    EXPECT_THROW(awaitTask(glue->pair("ABCD2345", "Studio")), BridgeError);
    EXPECT_FALSE(glue->isPaired());
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(BridgeGlueTest, WithoutAServiceAddressNothingConnects)
{
    auto glue = bridge(std::make_shared<MemoryTokenStore>(), false);
    EXPECT_EQ(glue->state(), BridgeGlue::State::notConfigured);
    try {
        awaitTask(glue->pair("ABCD2345", "Studio"));
        ADD_FAILURE() << "pairing without a service address went through";
    } catch (const ExecutorError& error) {
        EXPECT_EQ(error.message(), "This version of Tandrel can't connect. Download the latest version from the website.");
        EXPECT_EQ(error.code(), ErrorCode::failed);
    }
    EXPECT_THROW(awaitTask(glue->loadAgentControl()), ExecutorError);
    awaitTask(glue->disconnect());
    EXPECT_EQ(glue->state(), BridgeGlue::State::notConfigured);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(BridgeGlueTest, DisconnectingForgetsTheToken)
{
    auto tokens = std::make_shared<MemoryTokenStore>(QStringLiteral("stored"));
    auto glue = bridge(tokens);
    EXPECT_TRUE(glue->isPaired());
    awaitTask(glue->disconnect());
    EXPECT_FALSE(glue->isPaired());
    EXPECT_EQ(glue->state(), BridgeGlue::State::unpaired);
    EXPECT_FALSE(tokens->load());
    EXPECT_EQ(lines(), QStringList { "pairing: Disconnected this Mac" });
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(BridgeGlueTest, ATokenThatCannotBeDeletedKeepsTheMacPairedAndOnlineAndSaysSo)
{
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
    WebSocketPeer peer(service);
    auto glue = bridge(std::make_shared<StuckTokenStore>(QStringLiteral("stored")));
    glue->attach([](ExecutorRegistry&, ApprovalPolicy&) {}, std::make_shared<MemoryAlwaysAllowStore>());
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return glue->state() == BridgeGlue::State::online; }));

    awaitTask(glue->disconnect());
    const QString text = "Couldn't disconnect this Mac: The keychain refused to delete the item.";
    EXPECT_TRUE(glue->isPaired());
    EXPECT_EQ(glue->lastError(), text);
    EXPECT_EQ(lines(), QStringList { "pairing: " + text });
    EXPECT_EQ(glue->state(), BridgeGlue::State::online);

    peer.drop();
    EXPECT_TRUE(WebSocketPeer::waitUntil([&] { return peer.links().size() == 2; })) << "a paired Mac keeps retrying";
    EXPECT_TRUE(WebSocketPeer::waitUntil([&] { return glue->state() == BridgeGlue::State::online; }));
}

TEST_F(BridgeGlueTest, AgentControlReadsClampsAndLogs)
{
    auto glue = bridge(std::make_shared<MemoryTokenStore>(QStringLiteral("stored")));
    service.on("GET", "/device/agent-control", Reply::json(404, R"({"error":"none"})"));
    try {
        awaitTask(glue->loadAgentControl());
        ADD_FAILURE() << "a missing status went through";
    } catch (const ExecutorError& error) {
        EXPECT_EQ(error.message(), "AI agent control isn't available on your account yet.");
    }

    service.on("POST", "/device/agent-control", Reply::json(200, R"({"enabled":true,"hourly_limit":300,"used_this_hour":2})"));
    const AgentControlStatus on = awaitTask(glue->setAgentControl(true, 5000));
    EXPECT_EQ(on.hourlyLimit, 300);
    EXPECT_EQ(service.requests("/device/agent-control").back().body, R"({"enabled":true,"hourly_limit":300})");
    service.on("POST", "/device/agent-control", Reply::json(200, R"({"enabled":false,"hourly_limit":60,"used_this_hour":0})"));
    awaitTask(glue->setAgentControl(false, std::nullopt));
    EXPECT_EQ(service.requests("/device/agent-control").back().body, R"({"enabled":false})");
    EXPECT_EQ(lines(), (QStringList { "setting: AI agent control off for this account",
                           "setting: AI agent control on for this account, up to 300 actions an hour" }));

    for (const QByteArray& refusal : { QByteArray(R"({"error":"Only approvers."})"), QByteArray(R"({"error":"x","code":"not_an_approver"})") }) {
        service.on("POST", "/device/agent-control", Reply::json(refusal.contains("code") ? 409 : 403, refusal));
        try {
            awaitTask(glue->setAgentControl(true, std::nullopt));
            ADD_FAILURE() << "a refusal went through";
        } catch (const BridgeError& error) {
            EXPECT_EQ(error.kind(), BridgeError::Kind::notAnApprover);
        }
    }
}

TEST_F(BridgeGlueTest, APasskeyThatSignsInPairsThisMac)
{
    auto deviceTokens = std::make_shared<MemoryTokenStore>();
    auto authenticator = std::make_shared<SoftwarePasskeyAuthenticator>(QStringLiteral("127.0.0.1"));
    authenticator->addPasskey("user-1");
    service.on("POST", "/app/v1/session/options", Reply::json(200, signInOptions));
    service.on("POST", "/app/v1/session",
        Reply::json(200, "{\"token\":\"s\"," + account + "," + device + R"(,"deviceToken":"device-1","aiConnected":true})"));
    passkeys = authenticator;
    auto glue = bridge(deviceTokens);

    EXPECT_EQ(awaitTask(glue->signIn("Studio")), SignInOutcome::connected(true));
    EXPECT_TRUE(glue->isPaired());
    EXPECT_EQ(deviceTokens->load(), QStringLiteral("device-1"));
    EXPECT_EQ(sessionTokens->load(), QStringLiteral("s"));
    EXPECT_EQ(authenticator->ceremonies(), 1);
    EXPECT_EQ(lines(), QStringList { "pairing: Connected this Mac as “Studio”" });
    EXPECT_NE(service.requests("/app/v1/session").front().body.indexOf(R"("device":{"name":"Studio","platform":"macos"})"), -1);
}

TEST_F(BridgeGlueTest, HereThePasskeySheetCannotOpenAndThePairingCodeServes)
{
    auto deviceTokens = std::make_shared<MemoryTokenStore>();
    service.on("POST", "/app/v1/session/options", Reply::json(200, signInOptions));
    auto glue = bridge(deviceTokens);
    EXPECT_EQ(awaitTask(glue->signIn("Studio")), SignInOutcome::noPasskey());
    EXPECT_EQ(lines(), QStringList { "pairing: The passkey sheet did not open (Apple sign-in error 1004)" });
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_FALSE(glue->isPaired());
    EXPECT_FALSE(sessionTokens->load());
}

TEST_F(BridgeGlueTest, EveryOtherEndOfTheSheetHasItsOutcome)
{
    auto deviceTokens = std::make_shared<MemoryTokenStore>();
    service.on("POST", "/app/v1/session/options", Reply::json(200, signInOptions));
    const QString notASignIn = userMessage(std::make_exception_ptr(BridgeError::malformed("expected a sign-in")), "Tandrel");
    const struct {
        const char* name;
        std::optional<int> error;
        SignInOutcome outcome;
        QStringList lines;
    } cases[] = {
        { "needs a sheet it may not show", PasskeyCeremonyError::NotInteractive, SignInOutcome::noPasskey(),
            { "pairing: The passkey sheet did not open (Apple sign-in error 1005)" } },
        { "closed by the person", PasskeyCeremonyError::Canceled, SignInOutcome::cancelled(), {} },
        { "a registration instead", std::nullopt, SignInOutcome::failed(notASignIn), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        passkeys = std::make_shared<ScriptedCeremony>(c.error);
        auto glue = bridge(deviceTokens);
        EXPECT_EQ(awaitTask(glue->signIn("Studio")), c.outcome);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_FALSE(glue->isPaired());
    }
    EXPECT_EQ(service.requests("/app/v1/session").size(), 0u);
}

TEST_F(BridgeGlueTest, TheServiceNotPairingOrNoServiceAddressFailsWithText)
{
    auto deviceTokens = std::make_shared<MemoryTokenStore>();
    auto authenticator = std::make_shared<SoftwarePasskeyAuthenticator>(QStringLiteral("127.0.0.1"));
    authenticator->addPasskey("user-1");
    service.on("POST", "/app/v1/session/options", Reply::json(200, signInOptions));
    service.on("POST", "/app/v1/session", Reply::json(200, "{\"token\":\"s\"," + account + R"(,"pairError":"This account has too many devices."})"));
    passkeys = authenticator;
    auto glue = bridge(deviceTokens);
    EXPECT_EQ(awaitTask(glue->signIn("Studio")), SignInOutcome::failed("This account has too many devices."));
    EXPECT_FALSE(glue->isPaired());
    EXPECT_FALSE(deviceTokens->load());

    auto unconfigured = bridge(deviceTokens, false);
    EXPECT_EQ(awaitTask(unconfigured->signIn("Studio")), SignInOutcome::failed(BridgeGlue::notConfiguredText("Tandrel")));
}

TEST_F(BridgeGlueTest, AChangedSetOfCapabilitiesReplacesTheLink)
{
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
    WebSocketPeer peer(service);
    auto executor = std::make_shared<FakeExecutor>(std::vector<JobKind> { JobKind("mac.test") }, QStringList { "first" });
    auto glue = bridge(std::make_shared<MemoryTokenStore>(QStringLiteral("stored")));
    glue->attach([&](ExecutorRegistry& registry, ApprovalPolicy&) { registry.registerExecutor(executor); },
        std::make_shared<MemoryAlwaysAllowStore>());
    const auto hello = [&](size_t link) { return JSONValue::parse(QByteArrayView(peer.links().at(link)->texts.front())); };
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return glue->state() == BridgeGlue::State::online && !peer.last().texts.empty(); }));
    EXPECT_EQ(hello(0)["capabilities"], JSONValue(JSONArray { "first", "runs-unasked" }));
    EXPECT_FALSE(hello(0)["needs"]);

    int changes = 0;
    QObject::connect(glue.get(), &BridgeGlue::stateChanged, [&] { ++changes; });
    glue->announce();
    EXPECT_EQ(changes, 0) << "the same capabilities replaced the link";
    executor->capabilityList = { "first", "second" };
    glue->announce();
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return peer.links().size() == 2 && !peer.last().texts.empty(); }));
    EXPECT_EQ(hello(1)["capabilities"], JSONValue(JSONArray { "first", "second", "runs-unasked" }));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !peer.links().front()->closeCodes.empty(); }));
    EXPECT_EQ(peer.links().front()->closeCodes.front(), 1001);
    EXPECT_EQ(glue->announced(), (QStringList { "first", "second" }));
    EXPECT_EQ(glue->state(), BridgeGlue::State::online);
}
