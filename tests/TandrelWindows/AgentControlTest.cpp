/*
 * Tests the control of AI agents at three depths. The model runs first over a fake bridge whose
 * answers a test can hold back, change or fail; then the pane is clicked over that same fake; last
 * the whole app talks to a local test service and a WebSocket peer. The model and pane tests
 * mostly check straight after a call or an opened latch, whereas the end-to-end tests wait for
 * replies. Declaration order carries ownership: fakes and services come before the models and
 * windows that call into them.
 */
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "MacKit/Actions/MacActions.h"
#include "MacKit/Process/ProcessRunner.h"
#include "Tandrel/App/AppModel.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Bridge/LogLines.h"
#include "Tandrel/Panes/AgentControlModel.h"
#include "Tandrel/Windows/MainWindowModel.h"
#include "support/Await.h"
#include "support/Latch.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QFile>
#include <QQmlContext>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

using Sent = std::pair<std::optional<bool>, std::optional<qint64>>;

// The bridge as the pane sees it: each call waits at its own latch when the test holds it, then
// answers with the next status, or fails with the error when one is set.
struct FakeBridge {
    // The latch to wait at and the error to throw are settled when the call is made, but `status`
    // is read after the wait. A test can therefore change the answer while a call is held, and has
    // to do so before opening the latch. With no latch the task runs to its end inside the call,
    // as a QCoro task starts at once, so checks can follow directly.
    QCoro::Task<AgentControlStatus> answer(Latch* hold, std::exception_ptr error)
    {
        if (hold)
            co_await hold->wait();
        if (error)
            std::rethrow_exception(error);
        co_return status;
    }

    // The parts are given by position and capture `this`, so the bridge must stay where it is and
    // outlive the model built from them. Loads are counted and saves recorded before answer()
    // runs, which means that a call still held or about to fail is seen too. Pausing is recorded
    // without changing `paused`.
    AgentControlModel::Parts parts()
    {
        return {
            [this] { return paired; },
            [this] {
                ++loads;
                return answer(holdLoad ? &loadLatch : nullptr, loadError);
            },
            [this](std::optional<bool> enabled, std::optional<qint64> limit) {
                sent.emplace_back(enabled, limit);
                return answer(holdSave ? &saveLatch : nullptr, saveError);
            },
            [this] { return paused; },
            [this](bool on) { pauses.push_back(on); },
            "Tandrel",
        };
    }

    bool paired = true;
    bool paused = false;
    // On, twenty changes an hour, seven used. The tests' stepper values, such as 30 after one step
    // up, start from this limit.
    AgentControlStatus status { true, 20, 7 };
    std::exception_ptr loadError, saveError;
    // Loads and saves are held apart, so a save can finish while an earlier load is still waiting.
    bool holdLoad = false, holdSave = false;
    Latch loadLatch, saveLatch;
    int loads = 0;
    std::vector<Sent> sent;
    std::vector<bool> pauses;
};

// Makes an error whose text is shown to the user word for word, in contrast to a BridgeError, for
// which the model has wording of its own.
std::exception_ptr failure(const QString& text)
{
    return std::make_exception_ptr(ExecutorError(text, ErrorCode::failed));
}

} // namespace

TEST(AgentControlModel, TheStepperStepsByOneBelowTwentyAndByTenFromTwentyWithinItsRange)
{
    FakeBridge bridge;
    AgentControlModel model(bridge.parts());
    model.load();
    const struct {
        qint64 from;
        bool up;
        int to;
    } steps[] = { { 19, true, 20 }, { 20, true, 30 }, { 20, false, 10 }, { 10, false, 9 }, { 1, false, 1 },
        { 300, true, 300 }, { 295, true, 300 } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.from);
        bridge.status.hourlyLimit = step.from;
        // A load puts the stepper at the service's limit even over an unsaved step. After 20 has
        // gone up to 30, loading 20 again and stepping down gives 10; had the 30 stayed, it would
        // give 20.
        model.load();
        // The size of a step depends on the value it starts from, so 20 goes down to 10 but 10
        // goes down to 9. The result is held within 1 and 300: 295 goes up to 300, not 305.
        step.up ? model.stepUp() : model.stepDown();
        EXPECT_EQ(model.limit(), step.to);
    }
}

TEST(AgentControlModel, SaveShowsWhileTheLimitDiffersAndEachControlSendsItsPair)
{
    FakeBridge bridge;
    AgentControlModel model(bridge.parts());
    model.load();
    EXPECT_FALSE(model.limitChanged());
    model.stepUp();
    EXPECT_TRUE(model.limitChanged());
    model.stepDown();
    EXPECT_FALSE(model.limitChanged()) << "back at the saved value";

    model.setAccountSwitch(false);
    model.stepUp();
    model.setAccountSwitch(true);
    model.stepUp();
    model.saveLimit();
    // The last 30 comes from the answer in between. The fake still reports 20 after the switch is
    // turned on, which puts the stepper back from 30 to 20, and the next step up makes it 30
    // again; without that it would have sent 40.
    EXPECT_EQ(bridge.sent, (std::vector<Sent> { { false, std::nullopt }, { true, 30 }, { std::nullopt, 30 } }))
        << "off sends no limit; on sends the stepper's, saved or not";
}

TEST(AgentControlModel, WhileSavingASecondSaveIsRefusedAndOnlyThePauseStaysOpen)
{
    FakeBridge bridge;
    AgentControlModel model(bridge.parts());
    model.load();
    // Set after the load, so that just the save is left hanging while the other controls are
    // tried.
    bridge.holdSave = true;
    model.setAccountSwitch(false);
    EXPECT_TRUE(model.saving());
    model.saveLimit();
    model.setAccountSwitch(true);
    // Both calls made during the save are dropped, not queued: the one pair sent is that of the
    // first switch.
    EXPECT_EQ(bridge.sent.size(), 1u);
    model.setPaused(true);
    EXPECT_EQ(bridge.pauses, std::vector<bool> { true });
    // The answer reads the status once the latch opens, so it has to change first. Opening the
    // latch carries the save through to its end before the checks below.
    bridge.status.enabled = false;
    bridge.saveLatch.open();
    EXPECT_FALSE(model.saving());
    EXPECT_FALSE(model.enabled());
}

TEST(AgentControlModel, WhatThePaneShowsFollowsPairingErrorAndStatusInThatOrder)
{
    FakeBridge bridge;
    bridge.paired = false;
    bridge.loadError = failure("AI agent control isn't available on your account yet.");
    AgentControlModel model(bridge.parts());
    // An error is waiting as well, but pairing is looked at first, so the load isn't even started
    // and the error cannot show.
    model.load();
    EXPECT_EQ(model.view(), "notConnected");
    EXPECT_EQ(bridge.loads, 0) << "nothing is asked while unpaired";

    bridge.paired = true;
    bridge.holdLoad = true;
    model.load();
    EXPECT_EQ(model.view(), "loading");
    bridge.loadLatch.open();
    EXPECT_EQ(model.view(), "error");
    EXPECT_EQ(model.errorText(), "AI agent control isn't available on your account yet.");

    bridge.holdLoad = false;
    bridge.loadError = nullptr;
    model.load();
    EXPECT_EQ(model.view(), "form");
    EXPECT_EQ(model.errorText(), "") << "a success clears the error";

    // This error reaches the user as the general wording below, not as its own text. It also comes
    // after a status has been loaded, which is why the form stays.
    bridge.saveError = std::make_exception_ptr(BridgeError::notAnApprover());
    model.saveLimit();
    model.stepUp();
    model.saveLimit();
    EXPECT_EQ(model.view(), "form") << "a failure after a status keeps the form";
    EXPECT_EQ(model.errorText(), "Tandrel couldn't save this change from this Mac. Try again in a minute.");
    // A failed save brings no status, so the stepper isn't set back from 30 to 20 and the user can
    // try again.
    EXPECT_EQ(model.limit(), 30) << "the stepper keeps its value";
}

TEST(AgentControlModel, ALoadThatStartedBeforeASuccessfulSaveIsDropped)
{
    FakeBridge bridge;
    AgentControlModel model(bridge.parts());
    model.load();
    // The load is left waiting at its latch while a save runs past it and succeeds.
    bridge.holdLoad = true;
    bridge.status = { true, 20, 7 };
    model.load(); // answers with the state from before the save
    bridge.holdLoad = false;
    const AgentControlStatus before = bridge.status;
    bridge.status = { false, 20, 7 };
    model.setAccountSwitch(false);
    ASSERT_FALSE(model.enabled());
    // The late answer reads the status when it resumes, so the older state is put back to make it
    // answer as it would have before the save. If that answer were taken, the switch would turn on
    // again.
    bridge.status = before;
    bridge.loadLatch.open();
    EXPECT_FALSE(model.enabled()) << "the saved state stays";
    EXPECT_EQ(model.errorText(), "");

    // This load isn't held and starts after the save, so the same status now counts.
    model.load();
    EXPECT_TRUE(model.enabled()) << "a load started after the save counts";
}

TEST(AgentControlModel, APaneDiscardedWhileItsLoadRunsIsNeverTouched)
{
    FakeBridge bridge;
    bridge.holdLoad = true;
    // Held by pointer so that it can be destroyed while its load is suspended. The bridge, with
    // its latch and status, lives on, and the opened latch resumes a load whose model is gone.
    auto model = std::make_unique<AgentControlModel>(bridge.parts());
    model->load();
    model.reset();
    bridge.loadLatch.open();
    SUCCEED() << "AddressSanitizer sees no use of the discarded model";
}

namespace {

// The pane over a model of the test's bridge; the test keeps the model past the harness, whose
// windows go first.
QQuickItem* paneOver(WindowHarness& harness, AgentControlModel& model)
{
    // Set before the load, as the QML below names the property while the pane is being built.
    harness.engine().rootContext()->setContextProperty("testControl", &model);
    return harness.load("AgentControlPane { width: 860; height: 720; control: testControl }", 860, 720);
}

// The lines are what a settings row shows, its title first and the details after. Callers that
// pick a line use value(), which gives an empty string past the end, so a missing line fails a
// comparison without stopping the test run.
QStringList rowLines(QQuickItem* pane, const char* row)
{
    return WindowHarness::find(pane, row)->property("lines").toStringList();
}

} // namespace

TEST(AgentControlPane, AFirstLoadThatFailsShowsTheEmptyStateAndTryAgainLoadsAgain)
{
    FakeBridge bridge;
    bridge.loadError = failure("AI agent control isn't available on your account yet.");
    AgentControlModel model(bridge.parts());
    WindowHarness harness;
    QQuickItem* pane = paneOver(harness, model);
    ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    EXPECT_EQ(bridge.loads, 1) << "shown, it loads";
    ASSERT_NE(WindowHarness::find(pane, "loadFailed"), nullptr);
    EXPECT_EQ(WindowHarness::find(pane, "emptyTitle")->property("text"), "Couldn't load AI agent control");
    EXPECT_EQ(WindowHarness::find(pane, "emptyText")->property("text"), "AI agent control isn't available on your account yet.");

    bridge.loadError = nullptr;
    // Nothing used yet: the pane must still spell out the 0 instead of leaving the sentence off.
    bridge.status = { true, 20, 0 };
    WindowHarness::click(WindowHarness::find(pane, "tryAgain"));
    EXPECT_EQ(bridge.loads, 2);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return WindowHarness::find(pane, "agentControlForm") != nullptr; }));
    EXPECT_TRUE(rowLines(pane, "limitRow").value(1).endsWith("Used in the last hour: 0."));
    EXPECT_EQ(rowLines(pane, "pauseRow"), (QStringList { "On for this Mac",
        "At most 60 changes an hour, one at a time. Never Passwords, Keychain Access, Wallet, Terminal or Tandrel's own settings." }));

    // Loads and saves fail separately in the fake, so this error comes on top of a form that has
    // loaded.
    bridge.saveError = failure("The service is down.");
    model.saveLimit();
    EXPECT_NE(WindowHarness::find(pane, "agentControlForm"), nullptr) << "a later failure keeps the form";
    QQuickItem* notice = WindowHarness::find(pane, "errorNotice");
    ASSERT_TRUE(WindowHarness::waitFor([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->property("text"), "The service is down.");
    EXPECT_EQ(notice->property("tone"), "danger");
}

TEST(AgentControlPane, WhileSavingTheSwitchAndTheLimitAreDisabledAndThePauseIsNot)
{
    FakeBridge bridge;
    AgentControlModel model(bridge.parts());
    WindowHarness harness;
    QQuickItem* pane = paneOver(harness, model);
    ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    QQuickItem* save = WindowHarness::find(pane, "saveLimit");
    // The button is there but hidden as long as the stepper shows the saved limit.
    EXPECT_FALSE(save->isVisible());
    WindowHarness::click(WindowHarness::find(pane, "stepUp"));
    EXPECT_EQ(WindowHarness::find(pane, "limitValue")->property("text"), "30");
    EXPECT_TRUE(save->isVisible());

    bridge.holdSave = true;
    // The save now waits at its latch, so the checks below see the pane in the middle of saving,
    // with no need to catch a brief moment.
    WindowHarness::click(save);
    QQuickItem* accountSwitch = WindowHarness::find(pane, "switch.Let my AI agents use my Apple apps");
    EXPECT_FALSE(accountSwitch->isEnabled());
    EXPECT_FALSE(WindowHarness::find(pane, "limitRow")->isEnabled());
    QQuickItem* pause = WindowHarness::find(pane, "pause");
    EXPECT_TRUE(pause->isEnabled());
    WindowHarness::click(pause);
    EXPECT_EQ(bridge.pauses, std::vector<bool> { true });
    EXPECT_EQ(bridge.sent, (std::vector<Sent> { { std::nullopt, 30 } }));

    // The service's answer has to carry the new limit before the latch opens. Stepper and saved
    // limit are then both 30, and the save button hides again.
    bridge.status.hourlyLimit = 30;
    bridge.saveLatch.open();
    EXPECT_TRUE(accountSwitch->isEnabled());
    EXPECT_FALSE(save->isVisible());
}

namespace {

// The app's model on the test service: the pairing, the link and the account's agent control.
struct AgentControlService {
    // Sets the replies the app meets from pairing on. A test may register a route again to replace
    // its reply.
    AgentControlService()
    {
        service.on("POST", "/device/pair", Reply::json(200,
            R"({"device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false},"token":"device-token"})"));
        service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
        service.on("GET", "/device/agent-control", Reply::json(200, R"({"enabled":true,"hourly_limit":20,"used_this_hour":3})"));
        service.on("POST", "/device/agent-control", [](const RecordedRequest& request) -> Reply {
            // Starts from the defaults and lays the posted fields over them: {"hourly_limit":30}
            // is answered with enabled true, 30 and 3 used. Nothing is remembered between
            // requests, so a field left out goes back to its default. The body has to be a JSON
            // object.
            JSONObject answer { { "enabled", JSONValue(true) }, { "hourly_limit", JSONValue(20) }, { "used_this_hour", JSONValue(3) } };
            const JSONValue sent = JSONValue::parse(request.body);
            for (const auto& [key, value] : *sent.object())
                answer[key] = value;
            return Reply::json(200, JSCompatibleJSON::utf8(JSONValue(answer)));
        });
    }
    // The service's address is known only once it runs, so it is handed to the app through its
    // info values when the harness is built.
    WindowHarness::Options options()
    {
        WindowHarness::Options options;
        options.info = { { "BridgeConnectorURL", JSONValue(service.url().toString()) } };
        return options;
    }
    // Waits until pairing is done, so the caller can count on it afterwards.
    void pair(AppModel& model)
    {
        awaitTask(model.bridge().pair("ABCD2345", "Studio"));
    }
    // The pane on a paired Mac whose bridge has started.
    QQuickItem* pairedPane(WindowHarness& harness)
    {
        harness.model().start();
        pair(harness.model());
        return harness.load("AgentControlPane { width: 860; height: 720 }", 860, 720);
    }
    // Loads and saves share one path, so the method tells them apart. The bodies stay in the order
    // of the requests and are compared byte for byte, the order of keys included.
    std::vector<QByteArray> posted() const
    {
        std::vector<QByteArray> bodies;
        for (const RecordedRequest& request : service.requests("/device/agent-control")) {
            if (request.method == "POST")
                bodies.push_back(request.body);
        }
        return bodies;
    }

    // The peer is built on the service, which therefore has to be declared first.
    TestService service;
    WebSocketPeer peer { service };
};

} // namespace

TEST(AgentControlEndToEnd, PairingWhileThePaneIsOpenLoadsAndEachControlPostsItsPair)
{
    AgentControlService account;
    WindowHarness harness(account.options());
    AppModel& model = harness.model();
    // The app is started but not yet paired, so the pane opens in its unconnected state and has to
    // notice the pairing by itself.
    model.start();
    QQuickItem* pane = harness.load("AgentControlPane { width: 860; height: 720 }", 860, 720);
    ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    EXPECT_NE(WindowHarness::find(pane, "notConnectedView"), nullptr);
    EXPECT_TRUE(account.service.requests("/device/agent-control").empty()) << "nothing is asked unpaired";

    account.pair(model);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return WindowHarness::find(pane, "agentControlForm") != nullptr; }, 10000))
        << "loaded without a click";
    EXPECT_EQ(account.service.requests("/device/agent-control").front().method, "GET");
    EXPECT_EQ(WindowHarness::find(pane, "limitValue")->property("text"), "20");
    EXPECT_TRUE(rowLines(pane, "limitRow").value(1).endsWith("Used in the last hour: 3."));

    QQuickItem* accountSwitch = WindowHarness::find(pane, "switch.Let my AI agents use my Apple apps");
    EXPECT_TRUE(accountSwitch->property("isOn").toBool());
    WindowHarness::click(accountSwitch);
    // The next click has to wait for the switch to move, because a change made while a save is
    // under way would be dropped.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return !accountSwitch->property("isOn").toBool(); }, 10000));
    WindowHarness::click(accountSwitch);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return accountSwitch->property("isOn").toBool(); }, 10000));
    WindowHarness::click(WindowHarness::find(pane, "stepUp"));
    WindowHarness::click(WindowHarness::find(pane, "saveLimit"));
    // Three things end separately: the request reaches the service, the log gets its entry, and
    // the button hides once the answer has been taken in. Waiting for all three keeps the checks
    // from running in between.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return account.posted().size() == 3 && !model.log().entries().empty()
                                                 && !WindowHarness::find(pane, "saveLimit")->isVisible(); }, 10000));
    // Turning off sends no limit, turning on sends the stepper's 20 along, and saving the limit
    // leaves the switch out.
    EXPECT_EQ(account.posted(), (std::vector<QByteArray> { R"({"enabled":false})", R"({"enabled":true,"hourly_limit":20})",
                                    R"({"hourly_limit":30})" }));
    EXPECT_EQ(logLines(model.log()).front(), "setting: AI agent control on for this account, up to 30 actions an hour");
}

TEST(AgentControlEndToEnd, TheServicesRefusalsShowInThePane)
{
    AgentControlService account;
    // These replace the replies set by the service's constructor, and do so before the pane
    // exists, so its first load meets the refusal.
    account.service.on("GET", "/device/agent-control", Reply::json(404, R"({"error":"none"})"));
    account.service.on("POST", "/device/agent-control", Reply::json(403, R"({"error":"not an approver"})"));
    WindowHarness harness(account.options());
    QQuickItem* pane = account.pairedPane(harness);
    ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    ASSERT_TRUE(WindowHarness::waitFor([&] { return WindowHarness::find(pane, "loadFailed") != nullptr; }, 10000));
    EXPECT_EQ(WindowHarness::find(pane, "emptyText")->property("text"), "AI agent control isn't available on your account yet.");

    // The working reply must be in place before the click, which asks the service again at once.
    // Saving is still refused, so the form loads and the switch then fails.
    account.service.on("GET", "/device/agent-control", Reply::json(200, R"({"enabled":true,"hourly_limit":20,"used_this_hour":3})"));
    WindowHarness::click(WindowHarness::find(pane, "tryAgain"));
    ASSERT_TRUE(WindowHarness::waitFor([&] { return WindowHarness::find(pane, "agentControlForm") != nullptr; }, 10000));
    WindowHarness::click(WindowHarness::find(pane, "switch.Let my AI agents use my Apple apps"));
    QQuickItem* notice = WindowHarness::find(pane, "errorNotice");
    ASSERT_TRUE(WindowHarness::waitFor([&] { return notice->isVisible(); }, 10000));
    EXPECT_EQ(notice->property("text"), "Tandrel couldn't save this change from this Mac. Try again in a minute.");
}

TEST(AgentControlEndToEnd, PausingShowsResumeAtOnceAndEndsWhatRuns)
{
    AgentControlService account;
    WindowHarness harness(account.options());
    AppModel& model = harness.model();
    QQuickItem* pane = account.pairedPane(harness);
    ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    ASSERT_TRUE(WindowHarness::waitFor([&] { return WindowHarness::find(pane, "agentControlForm") != nullptr; }, 10000));
    // The link is up and the app has sent its first message. Together with the short wait after
    // it, this lets the requests of the start run out before they are counted, as a late one would
    // look like a request made by the pause.
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !account.peer.links().empty() && !account.peer.last().texts.empty(); }));
    WindowHarness::wait(100);
    const size_t requests = account.service.requests().size();
    const QString ready = harness.folder() + "/ready";
    // The path after the script becomes $0 in the shell, which creates that file to show that the
    // program really runs. exec then replaces the shell with sleep, so one process remains to be
    // stopped. It would go on for ten minutes if the pause did not end it.
    auto program = model.actions().runner().run("/bin/sh", { "-c", "touch \"$0\"; exec sleep 600", ready }, std::nullopt, 600);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return QFile::exists(ready); }, 10000));

    WindowHarness::click(WindowHarness::find(pane, "pause"));
    // Checked right after the click: the pane must show the pause before the running program has
    // finished ending. Pausing and resuming each raise the revision by one.
    EXPECT_EQ(model.pauseRevision(), 1);
    EXPECT_EQ(rowLines(pane, "pauseRow").value(0), "Paused on this Mac");
    EXPECT_TRUE(WindowHarness::find(pane, "resume")->isVisible());
    EXPECT_TRUE(awaitTask(std::move(program)).stopped) << "the running program ended";
    EXPECT_EQ(account.service.requests().size(), requests) << "a pause asks the service nothing";

    WindowHarness::click(WindowHarness::find(pane, "resume"));
    EXPECT_EQ(model.pauseRevision(), 2);
    EXPECT_EQ(rowLines(pane, "pauseRow").value(0), "On for this Mac");
}

TEST(AgentControlEndToEnd, ASegmentChangeWhileALoadRunsLeavesTheDiscardedPaneAlone)
{
    AgentControlService account;
    Reply slow = Reply::json(200, R"({"enabled":true,"hourly_limit":20,"used_this_hour":3})");
    // Long enough to leave the pane while its load is still waiting for the reply.
    slow.delay = std::chrono::milliseconds(400);
    account.service.on("GET", "/device/agent-control", slow);
    WindowHarness harness(account.options());
    AppModel& model = harness.model();
    model.start();
    account.pair(model);
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    auto* navigation = window->property("navigation").value<MainWindowModel*>();
    navigation->go(QStringLiteral("agentControl"));
    // The request has reached the service, so the load is truly under way when the segment
    // changes.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return !account.service.requests("/device/agent-control").empty(); }, 10000));
    ASSERT_NE(WindowHarness::find(window, "AgentControlPane"), nullptr);

    navigation->chooseSegment(QStringLiteral("asksFirst"));
    ASSERT_TRUE(WindowHarness::waitFor([&] { return WindowHarness::find(window, "AgentControlPane") == nullptr; }));
    // The answer comes to a pane that is gone; AddressSanitizer fails the run if it is touched.
    WindowHarness::wait(800);
    navigation->chooseSegment(QStringLiteral("control"));
    ASSERT_TRUE(WindowHarness::waitFor([&] { return WindowHarness::find(window, "agentControlForm") != nullptr; }, 10000))
        << "a pane shown again loads afresh";
    // One request for each time the pane was shown: the abandoned load is neither repeated nor
    // used for the new pane.
    EXPECT_EQ(account.service.requests("/device/agent-control").size(), 2u);
}
