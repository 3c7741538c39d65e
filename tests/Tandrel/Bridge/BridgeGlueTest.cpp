/*
 * Exercises BridgeGlue from pairing to disconnecting, with the network side played by a test
 * service and a WebSocket peer. The fixture builds a bridge from parts, and the tests vary the
 * token store, the passkey sheet, the configuration and the approver role to reach each state.
 * Results are read in several places at once: the bridge's state, the token stores, the activity
 * log and the requests the service received. Fixture fields such as passkeys and afterPairing are
 * read when the bridge is built, so a test sets them first. Link and sign-in tests wait on
 * conditions, because those steps finish in the event loop.
 */
#include "Tandrel/Bridge/BridgeGlue.h"

#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/LogLines.h"
#include "support/Await.h"
#include "support/FakeExecutor.h"
#include "support/Latch.h"
#include "support/SoftwarePasskeyAuthenticator.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"

#include <QMetaProperty>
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
    // Only the delete fails. Loading is inherited, so the token stays readable and the bridge has
    // reason to go on counting as paired.
    void remove() override { throw std::runtime_error("The keychain refused to delete the item."); }
};

// The rpId is the same host that the software authenticators are built with below.
const QByteArray signInOptions = R"({"mode":"get","publicKey":{"challenge":"Y2hhbGxlbmdl","rpId":"127.0.0.1"}})";
// This and the next constant are bare members without outer braces, so that a test can splice them
// into a larger JSON object.
const QByteArray account = R"("account":{"id":"acc1"})";
const QByteArray device = R"("device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false})";

// A passkey sheet that the test holds open until it releases the latch.
class HeldCeremony : public PasskeyCeremony {
public:
    explicit HeldCeremony(std::shared_ptr<PasskeyCeremony> sheet) : m_sheet(std::move(sheet)) { }
    QCoro::Task<Answer> perform(Request request) override
    {
        // The wait comes before the inner sheet sees the request, so a held sign-in has its
        // options from the service but no passkey answer yet.
        co_await latch.wait();
        co_return co_await m_sheet->perform(std::move(request));
    }

    Latch latch;

private:
    std::shared_ptr<PasskeyCeremony> m_sheet;
};

// Fields are destroyed in reverse order, so the folder outlives the log that was opened on it. The
// bridges are locals of the tests and are gone before any of these fields.
class BridgeGlueTest : public testing::Test {
protected:
    // Builds a bridge on the shared log, service and session store. Each call makes a separate
    // bridge, so two of them can stand side by side in one test.
    std::unique_ptr<BridgeGlue> bridge(std::shared_ptr<TokenStore> tokens, bool configured = true, bool mayApprove = false)
    {
        BridgeGlue::Parts parts;
        // With configured false the config keeps its default, which the bridge reports as
        // notConfigured.
        if (configured)
            parts.config = BrandConfig { "Tandrel", service.url(), std::nullopt };
        parts.transport = std::make_shared<NetworkTransport>();
        parts.deviceTokens = std::move(tokens);
        parts.sessionTokens = sessionTokens;
        parts.passkeys = passkeys;
        parts.appName = "Tandrel";
        parts.mayApprove = [mayApprove] { return mayApprove; };
        // The hooks are copied here, so a hook added to the field later would not reach this
        // bridge.
        parts.afterPairing = afterPairing;
        parts.supportFolder = folder.path();
        return std::make_unique<BridgeGlue>(std::move(parts), log);
    }

    QStringList lines() const { return logLines(*log); }

    QTemporaryDir folder;
    std::shared_ptr<ActivityLog> log = std::make_shared<ActivityLog>(folder.path());
    TestService service;
    std::shared_ptr<MemoryTokenStore> sessionTokens = std::make_shared<MemoryTokenStore>();
    std::shared_ptr<PasskeyCeremony> passkeys; // none: the sheet cannot open here
    std::vector<std::function<void()>> afterPairing;
};

// A sheet that signs in, held until the test lets it go, and the service's answers to the sign-in.
struct HeldSignIn {
    // The field initializers have run before this body, so the authenticator already exists and
    // can take its passkey.
    explicit HeldSignIn(TestService& service)
    {
        authenticator->addPasskey("user-1");
        service.on("POST", "/app/v1/session/options", Reply::json(200, signInOptions));
        service.on("POST", "/app/v1/session",
            Reply::json(200, "{\"token\":\"s\"," + account + "," + device + R"(,"deviceToken":"device-1","aiConnected":true})"));
    }
    // True once a sign-in is parked at the latch. Tests check this before they destroy or release
    // anything, since otherwise they might act before the sheet was asked at all.
    bool waiting() const
    {
        return WebSocketPeer::waitUntil([&] { return !sheet->latch.waiting.empty(); });
    }

    // Must stay above sheet, whose initializer takes this pointer.
    std::shared_ptr<SoftwarePasskeyAuthenticator> authenticator = std::make_shared<SoftwarePasskeyAuthenticator>(QStringLiteral("127.0.0.1"));
    std::shared_ptr<HeldCeremony> sheet = std::make_shared<HeldCeremony>(authenticator);
};

} // namespace

TEST_F(BridgeGlueTest, PairingStoresTheTokenLogsAndSendsTheApproverRole)
{
    service.on("POST", "/device/pair", Reply::json(200, pairAnswer));
    service.on("POST", "/device/settings", Reply::json(200, "{}"));
    auto tokens = std::make_shared<MemoryTokenStore>();
    // The last argument lets this Mac approve, which is what makes the bridge send its role after
    // pairing.
    auto glue = bridge(tokens, true, true);
    EXPECT_EQ(glue->state(), BridgeGlue::State::unpaired);
    EXPECT_FALSE(glue->isPaired());

    awaitTask(glue->pair("abcd 2345", "Studio"));
    EXPECT_TRUE(glue->isPaired());
    EXPECT_EQ(tokens->load(), QStringLiteral("secret-device-token"));
    EXPECT_EQ(lines(), QStringList { "pairing: Connected this Mac as “Studio”" });
    // The size is asserted first because front() on an empty list is undefined. The role request
    // has already arrived when pair returns.
    ASSERT_EQ(service.requests("/device/settings").size(), 1u);
    EXPECT_EQ(service.requests("/device/settings").front().body, R"({"canApprove":true})");
}

TEST_F(BridgeGlueTest, ARefusedCodeIsThrownUnchangedAndChangesNothing)
{
    service.on("POST", "/device/pair", Reply::json(404, R"({"error":"No such code."})"));
    auto glue = bridge(std::make_shared<MemoryTokenStore>());
    // The service's refusal comes out as a BridgeError; the bridge adds neither a log entry nor a
    // paired state.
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
    // The calls differ in how they refuse: pair and loadAgentControl throw, disconnect quietly
    // does nothing, and signIn returns a failed outcome. None of them may reach the service, as
    // the last check shows.
    EXPECT_THROW(awaitTask(glue->loadAgentControl()), ExecutorError);
    awaitTask(glue->disconnect());
    EXPECT_EQ(glue->state(), BridgeGlue::State::notConfigured);
    EXPECT_EQ(awaitTask(glue->signIn("Studio")), SignInOutcome::failed(BridgeGlue::notConfiguredText("Tandrel")));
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
    // Disconnecting is local: the token is deleted and the service is not told.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(BridgeGlueTest, ATokenThatCannotBeDeletedKeepsTheMacPairedAndOnlineAndSaysSo)
{
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
    // Declared before the bridge so that the bridge, with its link, is destroyed first.
    WebSocketPeer peer(service);
    auto glue = bridge(std::make_shared<StuckTokenStore>(QStringLiteral("stored")));
    // Attaching brings the link up. A bridge that holds a token but was not attached stays
    // offline, as the property test below shows. No executor is needed here, so the installer is
    // empty.
    glue->attach([](ExecutorRegistry&, ApprovalPolicy&) {}, std::make_shared<MemoryAlwaysAllowStore>());
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return glue->state() == BridgeGlue::State::online; }));

    // The store's exception does not leave disconnect. It is turned into the text that both
    // lastError and the log carry.
    awaitTask(glue->disconnect());
    const QString text = "Couldn't disconnect this Mac: The keychain refused to delete the item.";
    EXPECT_TRUE(glue->isPaired());
    EXPECT_EQ(glue->lastError(), text);
    EXPECT_EQ(lines(), QStringList { "pairing: " + text });
    EXPECT_EQ(glue->state(), BridgeGlue::State::online);

    // Being online could just mean that the old link was left alone. Dropping it shows that the
    // failed disconnect did not switch off reconnecting either: a second link must appear.
    peer.drop();
    EXPECT_TRUE(WebSocketPeer::waitUntil([&] { return peer.links().size() == 2; })) << "a paired Mac keeps retrying";
    EXPECT_TRUE(WebSocketPeer::waitUntil([&] { return glue->state() == BridgeGlue::State::online; }));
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
    // The one answer carries two tokens for two stores: device-1 goes to the device store and s to
    // the session store.
    EXPECT_EQ(deviceTokens->load(), QStringLiteral("device-1"));
    EXPECT_EQ(sessionTokens->load(), QStringLiteral("s"));
    EXPECT_EQ(authenticator->ceremonies(), 1);
    EXPECT_EQ(lines(), QStringList { "pairing: Connected this Mac as “Studio”" });
    EXPECT_NE(service.requests("/app/v1/session").front().body.indexOf(R"("device":{"name":"Studio","platform":"macos"})"), -1);
}

TEST_F(BridgeGlueTest, AChangedSetOfCapabilitiesReplacesTheLink)
{
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
    WebSocketPeer peer(service);
    auto executor = std::make_shared<FakeExecutor>(std::vector<JobKind> { JobKind("mac.test") }, QStringList { "first" });
    auto glue = bridge(std::make_shared<MemoryTokenStore>(QStringLiteral("stored")));
    glue->attach([&](ExecutorRegistry& registry, ApprovalPolicy&) { registry.registerExecutor(executor); },
        std::make_shared<MemoryAlwaysAllowStore>());
    // Parses the first text frame of the given link. front() needs a frame to be there, which is
    // why the waits below also ask for texts that are not empty.
    const auto hello = [&](size_t link) { return JSONValue::parse(QByteArrayView(peer.links().at(link)->texts.front())); };
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return glue->state() == BridgeGlue::State::online && !peer.last().texts.empty(); }));
    // The bridge adds runs-unasked to what the executor lists. It appears in the hello but not in
    // announced(), which is checked at the end.
    EXPECT_EQ(hello(0)["capabilities"], JSONValue(JSONArray { "first", "runs-unasked" }));
    EXPECT_FALSE(hello(0)["needs"]);

    int changes = 0;
    // Connected only after the first link is online, so the changes on the way there are not
    // counted.
    QObject::connect(glue.get(), &BridgeGlue::stateChanged, [&] { ++changes; });
    glue->announce();
    EXPECT_EQ(changes, 0) << "the same capabilities replaced the link";
    // The executor is registered by pointer, so the next announce reads the new list from it
    // without another attach.
    executor->capabilityList = { "first", "second" };
    glue->announce();
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return peer.links().size() == 2 && !peer.last().texts.empty(); }));
    EXPECT_EQ(hello(1)["capabilities"], JSONValue(JSONArray { "first", "second", "runs-unasked" }));
    // The old link's close may arrive after the new link's hello, so it gets its own wait. 1001 is
    // the WebSocket code for going away.
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !peer.links().front()->closeCodes.empty(); }));
    EXPECT_EQ(peer.links().front()->closeCodes.front(), 1001);
    EXPECT_EQ(glue->announced(), (QStringList { "first", "second" }));
    EXPECT_EQ(glue->state(), BridgeGlue::State::online);
}

TEST_F(BridgeGlueTest, StatePairingAndTheLastErrorAreWatchedPropertiesThatNotifyOnlyOnChange)
{
    // Two bridges are needed: a delete that fails changes only lastError, and one that works
    // changes only the pairing and the state.
    auto stuck = bridge(std::make_shared<StuckTokenStore>(QStringLiteral("stored")));
    auto glue = bridge(std::make_shared<MemoryTokenStore>(QStringLiteral("stored")));
    int errors = 0, pairings = 0, states = 0;
    QObject::connect(stuck.get(), &BridgeGlue::lastErrorChanged, [&] { ++errors; });
    QObject::connect(glue.get(), &BridgeGlue::pairedChanged, [&] { ++pairings; });
    QObject::connect(glue.get(), &BridgeGlue::stateChanged, [&] { ++states; });
    // Offline, not unpaired: a token is stored but nothing has been attached.
    EXPECT_EQ(glue->property("state").value<BridgeGlue::State>(), BridgeGlue::State::offline);
    EXPECT_TRUE(glue->property("isPaired").toBool());
    EXPECT_EQ(stuck->property("lastError").toString(), QString()) << "no error is the empty text";

    // The second pass repeats the same outcome: the same error text on one bridge, already
    // unpaired on the other. Each counter must therefore stop at 1, not 2.
    for (int i = 0; i < 2; ++i) {
        awaitTask(stuck->disconnect());
        awaitTask(glue->disconnect());
    }
    EXPECT_EQ(stuck->property("lastError").toString(), "Couldn't disconnect this Mac: The keychain refused to delete the item.");
    EXPECT_EQ(glue->property("state").value<BridgeGlue::State>(), BridgeGlue::State::unpaired);
    EXPECT_FALSE(glue->property("isPaired").toBool());
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(pairings, 1);
    EXPECT_EQ(states, 1);
    // An unknown name gives index -1 and an invalid property without a notify signal, so a renamed
    // property fails here too.
    for (const char* name : { "state", "isPaired", "lastError" })
        EXPECT_TRUE(glue->metaObject()->property(glue->metaObject()->indexOfProperty(name)).hasNotifySignal()) << name;
}

TEST_F(BridgeGlueTest, APairingMadeElsewhereIsAdoptedWithTheHooksRunOnceItIsLogged)
{
    std::vector<QStringList> seen;
    // The second hook captures this pointer by reference, because the hooks must exist before the
    // bridge does. It is filled in before adoptPairing runs them.
    BridgeGlue* glue = nullptr;
    // The first hook records the log and the second the paired state, each at the moment it runs.
    // That proves the order: the log line is written first, then the hooks run as listed.
    afterPairing = { [&] { seen.push_back(lines()); }, [&] { seen.push_back({ glue->isPaired() ? "paired" : "not paired" }); } };
    auto bridged = bridge(std::make_shared<MemoryTokenStore>(QStringLiteral("stored-by-the-connect-flow")), true, false);
    glue = bridged.get();
    awaitTask(glue->adoptPairing("Studio"));
    EXPECT_EQ(seen, (std::vector<QStringList> { { "pairing: Connected this Mac as “Studio”" }, { "paired" } }));
    EXPECT_TRUE(service.requests("/device/settings").empty()) << "a Mac that may not approve sent the role";
}

TEST_F(BridgeGlueTest, ABridgeDestroyedDuringThePasskeySheetIsNotTouchedWhenTheSignInEnds)
{
    HeldSignIn held(service);
    passkeys = held.sheet;
    auto deviceTokens = std::make_shared<MemoryTokenStore>();
    auto glue = bridge(deviceTokens);
    // The task is kept in a variable because it has to outlive the bridge and be awaited at the
    // end.
    QCoro::Task<SignInOutcome> signIn = glue->signIn("Studio");
    ASSERT_TRUE(held.waiting());
    // The bridge goes while the sheet is still held. Opening the latch first could let the sign-in
    // finish with the bridge alive, and the test would prove nothing.
    glue.reset();
    held.sheet->latch.open();

    // The sign-in runs to its end without the bridge and stores the token through the store it
    // shares with the test.
    EXPECT_EQ(awaitTask(std::move(signIn)), SignInOutcome::connected(true));
    EXPECT_EQ(deviceTokens->load(), QStringLiteral("device-1")) << "the service's pairing is kept for the next start";
    EXPECT_TRUE(log->entries().empty()) << "the bridge that is gone ran its after-pairing steps";
}

TEST_F(BridgeGlueTest, ASignInStartedForAContextThatIsGoneRunsNoCallback)
{
    HeldSignIn held(service);
    passkeys = held.sheet;
    auto glue = bridge(std::make_shared<MemoryTokenStore>());
    // The second pass, with the window left open, is the control: it shows that the callback does
    // arrive when its context lives.
    for (const bool closeFirst : { true, false }) {
        SCOPED_TRACE(closeFirst ? "closed" : "open");
        // A log entry is the sign that the sign-in ended, so the entry of the first pass must go.
        log->clear();
        // The first pass left the latch open; without closing it the second sign-in would not be
        // held.
        held.sheet->latch.isOpen = false;
        auto window = std::make_unique<QObject>();
        std::optional<SignInOutcome> answered;
        // The window is the context of the callback, so its destruction is what must cancel it.
        QCoro::connect(glue->signIn("Studio"), window.get(), [&answered](SignInOutcome outcome) { answered = outcome; });
        ASSERT_TRUE(held.waiting());
        if (closeFirst)
            window.reset();
        held.sheet->latch.open();
        // The callback cannot serve as the end signal, because in the closed pass it must not run.
        ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !log->entries().empty(); })) << "the sign-in did not end";
        // The result is ignored on purpose. In the closed pass this waits out the limit, giving a
        // wrong callback time to show up.
        WebSocketPeer::waitUntil([&] { return answered.has_value(); }, 200);
        EXPECT_EQ(answered.has_value(), !closeFirst);
    }
}

TEST_F(BridgeGlueTest, OnlyAPairedMacAsksForTheHelpersPairCode)
{
    const QString nonce = QStringLiteral("Ab-_0123456789abcdefghijklmnopqrstuvwxyzABC");
    const ExecutorError connectFirst(QStringLiteral("Connect this Mac first, then turn this on."), ErrorCode::failed);
    // Both a missing token and a missing service address end in the same error, before any request
    // is sent.
    EXPECT_EQ(executorErrorOf(bridge(std::make_shared<MemoryTokenStore>())->homeHelperPairCode(nonce)), connectFirst);
    EXPECT_EQ(executorErrorOf(bridge(std::make_shared<MemoryTokenStore>("mac-token"), false)->homeHelperPairCode(nonce)),
        connectFirst);
    EXPECT_TRUE(service.requests().empty());

    service.on("POST", "/device/pair-code", Reply::json(200, R"({"code":"hq7k2m4p"})"));
    // The service's hq7k2m4p comes back in capitals with a dash after the fourth character. The
    // temporary bridge lives to the end of the full expression, so the awaited call has finished
    // before it is destroyed.
    EXPECT_EQ(awaitTask(bridge(std::make_shared<MemoryTokenStore>("mac-token"))->homeHelperPairCode(nonce)), "HQ7K-2M4P");
    ASSERT_EQ(service.requests("/device/pair-code").size(), 1u);
    EXPECT_EQ(service.requests("/device/pair-code").front().header("Authorization"), "Bearer mac-token");
}
