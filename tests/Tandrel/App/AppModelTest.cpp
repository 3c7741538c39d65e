/*
 * Builds an AppModel over an in-memory keychain and defaults and checks what its actions change in
 * the gate, the switches, the log, the keychain and the support folder. The fixture makes a plain
 * model before each test; a test that needs other parts calls build again, which replaces it. The
 * tests of stopping share one sequence: queue two actions at the gate, start a shell that ignores
 * terminate where needed, act on the model, then await what was started. Tests that sign in or
 * pair get their answers from a TestService with fixed replies.
 */
#include "Tandrel/App/AppModel.h"

#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Pipeline/SQLiteLedgerStorage.h"
#include "MacBridge/AppControl/MacAlwaysAllowStore.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacKit/Actions/MacActions.h"
#include "MacKit/Process/ProcessRunner.h"
#include "Platform/AutostartEntry.h"
#include "Platform/MemoryDefaults.h"
#include "Platform/MemoryKeychain.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Bridge/SystemEvents.h"
#include "Tandrel/Settings/LoginItem.h"
#include "support/Await.h"
#include "support/LockedKeychain.h"
#include "support/PowerCut.h"
#include "support/SoftwarePasskeyAuthenticator.h"
#include "support/TestService.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

// The model over the platform's doubles, a gate of its own and a runner whose kill follows terminate
// after 50 ms, so a program that ignores terminate ends quickly.
class AppModelTest : public testing::Test {
protected:
    // The constructor's body runs after all members are initialised, so build can use the gate,
    // the events and the folder although they are declared further down.
    AppModelTest() { build(std::make_shared<MemoryKeychain>()); }

    // Replaces the model with one over the given parts. A null passkeys is passed on as it is, and
    // adjust runs last, so it can change any setting made here before the model sees it.
    void build(std::shared_ptr<Keychain> keychain, JSONObject info = {},
        std::shared_ptr<PasskeyCeremony> passkeys = nullptr, std::function<void(AppModel::Environment&)> adjust = {})
    {
        // The old model goes first, so that two never share the gate, the events and the support
        // folder.
        model.reset();
        AppModel::Environment environment;
        environment.supportFolder = folder.filePath("support");
        environment.home = folder.path();
        info.insert({ { "CFBundleIdentifier", "app.tandrel.test" }, { "CFBundleName", "Tandrel" } });
        environment.info = AppInfo(std::move(info));
        environment.keychain = std::move(keychain);
        environment.passkeys = std::move(passkeys);
        environment.defaults = std::make_shared<MemoryDefaults>();
        environment.transport = std::make_shared<NetworkTransport>();
        // The model gets bare pointers to the events and the gate. Both are declared before model,
        // so they are destroyed after it.
        environment.events = &events;
        environment.actions = std::make_shared<MacActions>(Programs(), std::make_shared<ProcessRunner>(ProcessRunner::Options { 50ms, {} }));
        environment.gate = &gate;
        // Null unless the test filled loginItems before calling build, and then the model has no
        // login item.
        environment.loginItems = loginItems;
        if (adjust)
            adjust(environment);
        model = std::make_unique<AppModel>(std::move(environment));
    }

    // The log keeps the newest entry first; prepending turns that round, so tests list the lines
    // in the order they happened, each as "kind: text".
    QStringList lines() const
    {
        QStringList texts;
        for (const auto& entry : model->log().entries())
            texts.prepend(ActivityLog::toWire(entry.kind) + ": " + entry.text);
        return texts;
    }

    // A shell that ignores terminate, running once its trap is in place.
    QCoro::Task<ProcessRunner::Output> stubbornProgram()
    {
        // The shell creates this file after setting its trap. Stopped any earlier, it would die of
        // the terminate signal and the kill that follows would go untested. The path arrives as
        // $0, the first argument after the script, so it needs no quoting inside the script.
        const QString ready = folder.filePath("ready");
        auto run = model->actions().runner().run("/bin/sh",
            { "-c", "trap '' TERM; touch \"$0\"; while :; do sleep 1; done", ready }, std::nullopt, 600);
        // Bounds the wait at 30 seconds, so a shell that never starts doesn't hang the test. The
        // event loop has to run meanwhile, because the program is started asynchronously.
        QDeadlineTimer guard(30'000);
        while (!QFile::exists(ready) && !guard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return run;
    }

    // One action holding the gate's turn until released, and one waiting behind it.
    struct GateQueue {
        bool release = false;
        QCoro::Task<JSONValue> holding;
        QCoro::Task<JSONValue> waiting;
    };
    // The holding action keeps a reference to the queue and polls its flag every millisecond, so
    // the queue must stay in place until that action has ended. The order of the two calls
    // matters: the first takes the turn and the second has to wait for it.
    void queueAtGate(GateQueue& queue)
    {
        queue.holding = gate.run([&queue]() -> QCoro::Task<JSONValue> {
            while (!queue.release)
                co_await QCoro::sleepFor(1ms);
            co_return JSONValue(true);
        });
        queue.waiting = gate.run([]() -> QCoro::Task<JSONValue> { co_return JSONValue(true); });
    }

    // Call it after the stop. It expects the program stopped, the waiting action cancelled and the
    // holding one finished normally.
    void expectStopped(QCoro::Task<ProcessRunner::Output> program, GateQueue& queue)
    {
        EXPECT_TRUE(awaitTask(std::move(program)).stopped);
        try {
            // Awaited before the release: the turn is still taken, so the action can only end here
            // by being cancelled. Released first, it might get its turn and return true.
            awaitTask(std::move(queue.waiting));
            ADD_FAILURE() << "the waiting action ran";
        } catch (const ExecutorError& error) {
            EXPECT_EQ(error.code(), ErrorCode::cancelled);
        }
        // A stop does not break off the action that has the turn. It ends by itself once it sees
        // the flag, and still returns its own result.
        queue.release = true;
        EXPECT_EQ(awaitTask(std::move(queue.holding)), JSONValue(true));
    }

    QTemporaryDir folder;
    SystemEvents events;
    std::shared_ptr<LoginItemService> loginItems;
    // The gate is handed the function that finds the switch store, not a store, since the fixture
    // builds a new model, with a new keychain, whenever a test asks for one.
    AgentControlGate gate { AgentControlGate::Options { &ScriptSwitches::store, [] { return 0.0; } } };
    std::unique_ptr<AppModel> model;
};

} // namespace

TEST_F(AppModelTest, PausingStopsEverythingAndKeepsTheFlag)
{
    GateQueue queue;
    queueAtGate(queue);
    auto program = stubbornProgram();
    // Taken before the pause, as a stop cancels the token given out so far and the gate then hands
    // out a new one.
    const CancellationToken running = gate.stopToken();
    model->setPaused(true);
    expectStopped(std::move(program), queue);
    EXPECT_TRUE(running.isCancelled());
    EXPECT_FALSE(gate.stopToken().isCancelled()) << "a fresh token for what starts later";
    EXPECT_TRUE(ScriptSwitches::store()->isOn("settings.agentControlPaused"));
    EXPECT_TRUE(gate.isPaused());
    EXPECT_EQ(model->pauseRevision(), 1);

    model->setPaused(false);
    EXPECT_FALSE(gate.isPaused());
    EXPECT_EQ(model->pauseRevision(), 2);
    // The stop is logged ahead of the pause that caused it, and resuming adds one line without
    // another stop.
    EXPECT_EQ(lines(), (QStringList { "action: Stopped everything", "setting: AI agent control paused",
                           "setting: AI agent control resumed" }));
}

TEST_F(AppModelTest, SwitchingAppControlOffForgetsTheAppAndSiteDecisions)
{
    MacAlwaysAllowStore& allowed = model->alwaysAllowed();
    const QString documents = folder.filePath("Documents");
    ScriptSwitches::store()->set(ScriptSwitches::Key::appControl, true);
    allowed.add(JobKind::macUIRead, "com.example.Notes");
    allowed.add(JobKind::macSafariRead, "example.com");
    allowed.add(JobKind::macFilesRead, documents);
    // With app control on this must remove nothing, which shows that the later removal comes from
    // the switch and not from the call itself.
    model->switchesChanged();
    EXPECT_EQ(allowed.all().size(), 3u) << "app control is on";

    ScriptSwitches::store()->set(ScriptSwitches::Key::appControl, false);
    model->switchesChanged();
    // Decisions about files don't hang on app control, so the folder stays while the app and the
    // site go.
    EXPECT_EQ(allowed.all(), (std::vector<AlwaysAllowStore::Entry> { { JobKind::macFilesRead, documents } }));
    // A decision is kept in two places, a switch of its own and a line in the index in the
    // defaults. Both are checked, since a switch left on would outlive its entry in the list.
    EXPECT_FALSE(ScriptSwitches::store()->isOn(MacAlwaysAllowStore::switchKey(JobKind::macUIRead, "com.example.Notes")));
    EXPECT_FALSE(ScriptSwitches::store()->isOn(MacAlwaysAllowStore::switchKey(JobKind::macSafariRead, "example.com")));
    EXPECT_EQ(model->defaults().stringList(MacAlwaysAllowStore::indexKey),
        QStringList { AlwaysAllowStore::combinedKey(JobKind::macFilesRead, documents) });
}

TEST_F(AppModelTest, StopEndsEverythingWithoutPausing)
{
    GateQueue queue;
    queueAtGate(queue);
    auto program = stubbornProgram();
    const CancellationToken running = gate.stopToken();
    model->stopEverything();
    expectStopped(std::move(program), queue);
    EXPECT_TRUE(running.isCancelled());
    EXPECT_FALSE(gate.isPaused());
    // The revision counts changes of the pause, not stops, so it stays at 0 here.
    EXPECT_EQ(model->pauseRevision(), 0);
    EXPECT_EQ(lines(), QStringList { "action: Stopped everything" });
}

TEST_F(AppModelTest, APauseThatCannotBeStoredChangesNothingElse)
{
    build(std::make_shared<LockedKeychain>());
    GateQueue queue;
    queueAtGate(queue);
    const CancellationToken running = gate.stopToken();
    model->setPaused(true);
    // The flag has to be stored before anything is stopped. When storing fails, running work goes
    // on, the revision stays at 0 and the log gets one line with the reason.
    EXPECT_FALSE(running.isCancelled());
    EXPECT_FALSE(gate.isPaused());
    EXPECT_EQ(model->pauseRevision(), 0);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines().front().startsWith("setting: AI agent control pause could not be saved: ")) << lines().front().toStdString();
    queue.release = true;
    EXPECT_EQ(awaitTask(std::move(queue.holding)), JSONValue(true));
    // The opposite of expectStopped: nothing was cancelled, so the waiting action gets its turn
    // after the release and returns true.
    EXPECT_EQ(awaitTask(std::move(queue.waiting)), JSONValue(true));
}

TEST_F(AppModelTest, TheSwitchesAndTheTokensNameTheirItemsFromTheOneIdentifier)
{
    TestService service;
    service.on("POST", "/app/v1/session/options",
        Reply::json(200, R"({"mode":"get","publicKey":{"challenge":"Y2hhbGxlbmdl","rpId":"127.0.0.1"}})"));
    service.on("POST", "/app/v1/session",
        Reply::json(200, R"({"token":"s","account":{"id":"acc1"},"device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false},"deviceToken":"device-1","aiConnected":false})"));
    auto authenticator = std::make_shared<SoftwarePasskeyAuthenticator>(QStringLiteral("127.0.0.1"));
    authenticator->addPasskey("user-1");
    auto keychain = std::make_shared<MemoryKeychain>();
    build(keychain, { { "BridgeConnectorURL", service.url().toString() } }, authenticator);

    EXPECT_EQ(awaitTask(model->bridge().signIn("Studio")), SignInOutcome::connected(false));
    // Makes the switches store something as well, so that their items are in the keychain next to
    // those of the sign-in.
    model->setPaused(true);

    QStringList services;
    for (const KeychainEntry& entry : keychain->list(KeychainItemClass::genericPassword).entries) {
        if (!services.contains(entry.item.service))
            services << entry.item.service;
    }
    // Each service name starts with the CFBundleIdentifier that build sets, app.tandrel.test.
    // Several items may share a service, so repeats were skipped above.
    EXPECT_EQ(services, (QStringList { "app.tandrel.test.device", "app.tandrel.test.session", "app.tandrel.test.switches",
                            "app.tandrel.test.switches.secret" }));
}

TEST_F(AppModelTest, TheFirstPairingOpensAtLoginAndALaterOneLeavesThePersonsChoice)
{
    TestService service;
    service.on("POST", "/device/pair",
        Reply::json(200, R"({"device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false},"token":"t"})"));
    const QString entry = folder.filePath("autostart/app.tandrel.test.desktop");
    // Set before build, which copies it into the environment; the model made by the constructor
    // had none.
    loginItems = std::make_shared<AutostartEntry>(
        folder.filePath("autostart"), AutostartEntry::Entry { "app.tandrel.test.desktop", "Tandrel", "/opt/tandrel", {} });
    build(std::make_shared<MemoryKeychain>(), { { "BridgeConnectorURL", service.url().toString() } });
    ASSERT_NE(model->loginItem(), nullptr);

    awaitTask(model->bridge().pair("ABCD2345", "Studio"));
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(model->loginItem()->isOn());
    // This mark is what the second pairing goes by: opening at login was offered once, so the
    // entry removed below is not made again.
    EXPECT_EQ(model->defaults().boolValue(LoginItem::offeredKey), true);

    model->loginItem()->set(false);
    awaitTask(model->bridge().disconnect());
    awaitTask(model->bridge().pair("ABCD2345", "Studio"));
    EXPECT_FALSE(QFile::exists(entry));
}

TEST_F(AppModelTest, WithoutALoginItemOrAnUpdaterTheModelHasNone)
{
    EXPECT_EQ(model->loginItem(), nullptr);
    EXPECT_EQ(model->updates(), nullptr);
}

TEST_F(AppModelTest, ThePermissionsAreReadOnceWhenTheModelIsBuilt)
{
    QStringList asked;
    build(std::make_shared<MemoryKeychain>(), {}, nullptr, [&](AppModel::Environment& environment) {
        environment.defaults->setValue(MacPermissions::localNetworkAskedKey, true);
        // Notes each question together with whether the user would be prompted. The expected list
        // has no " asking", so building the model reads both states silently, once per app.
        environment.automationStatus = [&](const QString& bundleId, bool ask) {
            asked << bundleId + (ask ? " asking" : "");
            return AutomationPermission::State::unknown;
        };
    });
    EXPECT_EQ(asked, (QStringList { "com.apple.Music", "com.apple.TV" }));
    EXPECT_EQ(model->permissions().localNetwork(), MacPermissions::State::asked);
    // This platform's answer: Automation is never decided, so its row offers to ask again.
    EXPECT_EQ(model->permissions().automation(), MacPermissions::State::notAsked);
}

// A first start makes the support folder and the parents it lacks; a power cut soon after must keep
// them, or the ledger goes with them and answered jobs run again.
TEST_F(AppModelTest, AFirstStartsLedgerOutlastsAPowerCut)
{
    const QString support = folder.filePath("Library/Application Support/Tandrel");
    // Created before the model, so that it also covers the making of the support folder and its
    // missing parents.
    const test::PowerCut cut;
    build(std::make_shared<MemoryKeychain>(), {}, nullptr, [&](AppModel::Environment& environment) { environment.supportFolder = support; });
    SQLiteLedgerStorage::inFolder(support)->recordAnswer("answered", { JobResult::success("answered", "done"), 1e15 });

    // Closed, the storage has moved its log into the database file.
    EXPECT_EQ(cut.lostOf(support + "/job-ledger.sqlite").join(u", ").toStdString(), "");
}
