/*
 * Runs AppControlExecutor on a simulated desktop and checks what it refuses, when it needs the
 * person, what it logs and how it words approvals. use() builds the chain from JSON to desktop,
 * UIControl and executor. read() then takes the snapshot whose references the acts name. A job
 * that isn't autonomous has to be shown through describe() before run(), or be covered by an
 * always-allow entry where one counts. The fixture's switches, allowed, log and stop are shared
 * with the executor, so a test can change them between calls.
 */
#include "MacBridge/AppControl/AppControlExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Framework/JobTracker.h"
#include "MacBridge/Framework/Tracked.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Switches/MemorySwitchStore.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacKit/AppControl/AXBackend.h"
#include "MacKit/AppControl/SCKCapturer.h"
#include "support/Await.h"
#include "support/SimulatedDesktop.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using test::simulatedDesktop;

namespace {

// Finishes without suspending and keeps the lines in order, so a test can compare the whole log
// once a job is done.
struct RecordingLog : ActionLogger {
    QStringList lines;
    QCoro::Task<void> log(QString line) override
    {
        lines << line;
        co_return;
    }
};

// A read numbers five items in Studio: the window, then its children as e2 (Send), e3 (Later), e4
// (Subject) and e5 (Status). Pressing Send changes Status from Draft to Sent, which is how tests
// see whether a press took place. Safari is there for the browser warning and Keychain Access for
// the app that is never controlled.
const QByteArray studio = R"({"apps": [
  {"pid": 21, "name": "Studio", "bundleId": "com.example.Studio", "windows": [{"AXTitle": "Compose", "AXPosition": [0, 0], "AXSize": [400, 300],
    "AXChildren": [
      {"AXRole": "AXButton", "AXTitle": "Send", "actions": ["AXPress"], "on": {"AXPress": [{"set": "status", "attributes": {"AXValue": "Sent"}}]}},
      {"AXRole": "AXButton", "AXTitle": "Later", "AXDescription": "Later button", "actions": ["AXPress"]},
      {"AXRole": "AXTextField", "AXTitle": "Subject", "AXValue": ""},
      {"AXRole": "AXStaticText", "AXTitle": "Status", "id": "status", "AXValue": "Draft"}]}]},
  {"pid": 30, "name": "Safari", "bundleId": "com.apple.Safari", "windows": [{"AXTitle": "Bank"}]},
  {"pid": 31, "name": "Keychain Access", "bundleId": "com.apple.keychainaccess", "windows": [{"AXTitle": "Login"}]}]})";

// Sets autonomous only when asked, so other jobs keep the field's default and have to earn their
// approval some other way. The id matters too, since a test tells shown jobs from unshown ones by
// it.
Job job(const QString& id, const JobKind& kind, JSONObject args, bool autonomous = false)
{
    Job made;
    made.id = id;
    made.kind = kind;
    made.args = std::move(args);
    if (autonomous)
        made.autonomous = true;
    return made;
}

class AppControlExecutorTest : public testing::Test {
protected:
    AppControlExecutorTest()
    {
        // With this switch off every job would be refused before its own checks, so it has to be
        // on before a test starts.
        switches->set(ScriptSwitches::Key::appControl, true);
        ScriptSwitches::install(switches);
    }
    // The installed store is shared by the whole program, so the one from before has to return or
    // later tests would see this fixture's switches.
    ~AppControlExecutorTest() override { ScriptSwitches::install(previous); }

    // Builds a new desktop, snapshot store and executor, so a snapshot taken before a second call
    // doesn't belong to the new ones. The allowed entries, the log and the stop token carry over.
    // The snapshot clock stands at 0, so no snapshot grows old during a test.
    void use(const QByteArray& json)
    {
        desktop = simulatedDesktop(json);
        control = std::make_shared<UIControl>(std::make_shared<AXBackend>(desktop, desktop), std::make_shared<SCKCapturer>(desktop),
            std::make_shared<UISnapshotStore>([] { return 0.0; }));
        // The executor gets a copy of stop each time it asks, so a later cancel() on the member
        // has to reach a copy that a running session already holds.
        executor = std::make_shared<AppControlExecutor>(control, allowed, u"app.tandrel.test"_s, log, [this] { return stop; });
    }
    std::optional<ExecutorError> precheckError(const Job& job) { return executorErrorOf(executor->precheck(job)); }
    std::optional<ExecutorError> runError(const Job& job) { return executorErrorOf(executor->run(job)); }
    JSONValue run(const Job& job) { return awaitTask(executor->run(job)); }
    // A read that runs unasked; its snapshot for the acts that follow.
    UISnapshot read()
    {
        return UISnapshot::fromJSON(run(job(u"read"_s, JobKind::macUIRead, { { u"app"_s, u"Studio"_s } }, true)));
    }
    JSONObject act(const UISnapshot& snapshot, const QString& ref, const QString& action)
    {
        return { { u"app"_s, u"Studio"_s }, { u"snapshot"_s, snapshot.snapshot }, { u"ref"_s, ref }, { u"action"_s, action } };
    }

    // Member initialisers run before the constructor's body, so this still takes the store that
    // was there before install().
    std::shared_ptr<SwitchStore> previous = ScriptSwitches::store();
    std::shared_ptr<SwitchStore> switches = std::make_shared<MemorySwitchStore>();
    std::shared_ptr<MemoryAlwaysAllowStore> allowed = std::make_shared<MemoryAlwaysAllowStore>();
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    CancellationToken stop;
    std::shared_ptr<DesktopWorkspace> desktop;
    std::shared_ptr<UIControl> control;
    std::shared_ptr<AppControlExecutor> executor;
};

// The one refusal for a job that this Mac neither showed nor may run alone. Its code is failed,
// the same as for many bad arguments, so the tests tell it apart by its text.
const QString approval = u"This needs your approval on this Mac. Ask again, and approve it here."_s;

} // namespace

TEST_F(AppControlExecutorTest, refusesWithEachRefusalsCode)
{
    use(studio);
    const UISnapshot snapshot = read();
    const auto app = [](const QString& name) { return JSONObject { { u"app"_s, name } }; };
    // Blanks count as no app, and action names are matched by letter case, so Press is unknown.
    // Bad steps give invalidInput, while other missing arguments give failed. Where input is cut
    // to 200 characters, the count covers the quoted value alone: the reference of e and 999 nines
    // comes back as e and 199 nines.
    struct Case {
        const char* name;
        Job job;
        ExecutorError error;
    } cases[] = {
        { "no app", job(u"1"_s, JobKind::macUIRead, {}), { u"“app” is required."_s, ErrorCode::failed } },
        { "an app of blanks", job(u"2"_s, JobKind::macUIRead, app(u"  "_s)), { u"“app” is required."_s, ErrorCode::failed } },
        { "not running", job(u"3"_s, JobKind::macUIRead, app(u"Mail"_s)),
            { u"“Mail” isn't running on this Mac. Use mac_list_apps to see what is open."_s, ErrorCode::notFound } },
        { "never controlled", job(u"4"_s, JobKind::macUIScreenshot, app(u"Keychain Access"_s)),
            { u"Keychain Access is never controlled by your AI agent."_s, ErrorCode::blocked } },
        { "an unknown action", job(u"5"_s, JobKind::macUIAct, act(snapshot, u"e2"_s, u"Press"_s)),
            { u"Unknown action. Use one of: press, type, focus, select, scroll_into_view, increment, decrement, show_menu."_s, ErrorCode::failed } },
        { "no snapshot", job(u"6"_s, JobKind::macUIAct, { { u"app"_s, u"Studio"_s }, { u"action"_s, u"press"_s }, { u"ref"_s, u"e2"_s } }),
            { u"“snapshot” is required."_s, ErrorCode::failed } },
        { "an unknown reference", job(u"7"_s, JobKind::macUIAct, act(snapshot, u"e99"_s, u"press"_s)),
            { u"There is no e99 in that snapshot."_s, ErrorCode::failed } },
        { "no steps", job(u"8"_s, JobKind::macUISteps, app(u"Studio"_s)), { u"“steps” is required: a list of steps."_s, ErrorCode::invalidInput } },
        { "steps that do not parse", job(u"9"_s, JobKind::macUISteps, { { u"app"_s, u"Studio"_s }, { u"steps"_s, JSONArray { 1 } } }),
            { u"Step 1 needs an “action”."_s, ErrorCode::invalidInput } },
        // Agent input in an error is quoted to 200 characters, then "…".
        { "a name of 5 MiB", job(u"10"_s, JobKind::macUIRead, app(QString(5 << 20, u'M'))),
            { u"“"_s + QString(200, u'M') + u"…” isn't running on this Mac. Use mac_list_apps to see what is open."_s, ErrorCode::notFound } },
        { "a reference of 1000 characters", job(u"11"_s, JobKind::macUIAct, act(snapshot, u"e"_s + QString(999, u'9'), u"press"_s)),
            { u"There is no e"_s + QString(199, u'9') + u"… in that snapshot."_s, ErrorCode::failed } },
        { "a step's action of 300 characters", job(u"12"_s, JobKind::macUISteps,
              { { u"app"_s, u"Studio"_s }, { u"steps"_s, JSONArray { JSONObject { { u"action"_s, QString(300, u'x') }, { u"target"_s, u"OK"_s } } } } }),
            { u"Step 1: unknown action “"_s + QString(200, u'x') + u"…”. Use one of: press, type, focus, select, scroll_into_view, increment, decrement, show_menu, wait."_s,
                ErrorCode::invalidInput } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(precheckError(c.job), c.error) << c.name;
        // None of these jobs was described, yet they get their own error and not the approval one.
        // So run() checks the arguments before it asks whether the job was approved.
        EXPECT_EQ(runError(c.job), c.error) << c.name << " (run checks again)";
    }

    switches->set(ScriptSwitches::Key::appControl, false);
    const ExecutorError off(u"App control is turned off on this Mac. Only the user can turn it on, in the app's settings on this Mac."_s, ErrorCode::failed);
    // This job has no app either, and the switch is what gets reported, so the switch is checked
    // first.
    EXPECT_EQ(precheckError(job(u"10"_s, JobKind::macUIRead, {})), off) << "even without an app";
    // Must be on again, or the next check would meet the switch and never get as far as the
    // permission.
    switches->set(ScriptSwitches::Key::appControl, true);

    use(R"({"trusted": false, "apps": [{"pid": 21, "name": "Studio"}]})");
    EXPECT_EQ(precheckError(job(u"11"_s, JobKind::macUIRead, app(u"Studio"_s))),
        ExecutorError(u"This Mac app doesn't have the Accessibility permission. The user can give it in System Settings, Privacy & Security, Accessibility."_s,
            ErrorCode::permissionNeeded));
}

// The running-jobs list words every job before it runs; that must not count as this Mac having
// shown the job to the person.
TEST_F(AppControlExecutorTest, aJobApprovedElsewhereStillNeedsThisMacWhenItShowsAsRunning)
{
    // Takes the wording of each job and drops it, since the test is about approval and not about
    // the list.
    struct Lines : JobTracker {
        void started(const QString&, const QString&) override { }
        void finished(const QString&) override { }
    };
    use(studio);
    AgentControlGate gate { { [this] { return switches; }, [] { return 0.0; } } };
    Tracked tracked(executor, std::make_shared<Lines>(), gate);
    const Job readElsewhere = job(u"elsewhere"_s, JobKind::macUIRead, { { u"app"_s, u"Studio"_s } });
    EXPECT_EQ(executorErrorOf(tracked.run(readElsewhere)), ExecutorError(approval, ErrorCode::failed));

    const Job shownHere = job(u"here"_s, JobKind::macUIRead, { { u"app"_s, u"Studio"_s } });
    // Both jobs have the same arguments. What sets this one apart is that its words were asked for
    // through describe(), which counts as showing it to the person; the wording that tracked.run()
    // makes for its list doesn't.
    EXPECT_EQ(awaitTask(tracked.describe(shownHere)), u"Let your AI agent read what Studio shows in its window"_s);
    EXPECT_EQ(executorErrorOf(tracked.run(shownHere)), std::nullopt);
}

TEST_F(AppControlExecutorTest, runsOnlyWhatThisMacShowedOrTheAgentMayDoAlone)
{
    use(studio);
    const UISnapshot snapshot = read();
    // A press has to be confirmed when the control's words are risky: Send is, Later isn't. Typing
    // into the same e2 isn't held to this. A session of steps has to be confirmed whatever it
    // holds, even with no arguments.
    EXPECT_TRUE(awaitTask(executor->mustConfirm(job(u"a"_s, JobKind::macUIAct, act(snapshot, u"e2"_s, u"press"_s)))));
    EXPECT_FALSE(awaitTask(executor->mustConfirm(job(u"b"_s, JobKind::macUIAct, act(snapshot, u"e2"_s, u"type"_s)))));
    EXPECT_FALSE(awaitTask(executor->mustConfirm(job(u"c"_s, JobKind::macUIAct, act(snapshot, u"e3"_s, u"press"_s)))));
    EXPECT_TRUE(awaitTask(executor->mustConfirm(job(u"d"_s, JobKind::macUISteps, {}))));

    const Job press = job(u"press"_s, JobKind::macUIAct, act(snapshot, u"e2"_s, u"press"_s));
    // Showing the job is what allows the next run. That run uses the approval up, so the same job
    // is refused when it comes a second time.
    EXPECT_EQ(awaitTask(executor->describe(press)), u"Let your AI agent press “Send” in Studio"_s);
    EXPECT_EQ(UIActResult::fromJSON(run(press)), (UIActResult { true, u"e2"_s, u"press"_s, u"Read the app again to see what changed."_s }));
    EXPECT_EQ(runError(press), ExecutorError(approval, ErrorCode::failed)) << "shown once, run once";

    // Approved elsewhere: only an always-allow entry lets it run.
    const Job readElsewhere = job(u"read2"_s, JobKind::macUIRead, { { u"app"_s, u"Studio"_s } });
    EXPECT_EQ(runError(readElsewhere), ExecutorError(approval, ErrorCode::failed));
    EXPECT_EQ(awaitTask(executor->alwaysAllowKey(readElsewhere)), u"com.example.Studio"_s);
    // An entry joins a kind of job with the app's bundle identifier, the same value that
    // alwaysAllowKey() gave. The job refused a moment ago now runs under the same id, so a refusal
    // doesn't spoil a job for later.
    allowed->add(JobKind::macUIRead, u"com.example.Studio"_s);
    EXPECT_EQ(runError(readElsewhere), std::nullopt);
    Job flagged = readElsewhere;
    flagged.autonomous = true;
    // The entry is still there and the job is autonomous, and either would do alone. Being held
    // outranks both.
    flagged.held = QStringList { u"tap"_s };
    EXPECT_EQ(runError(flagged), ExecutorError(approval, ErrorCode::failed)) << "a held job needs this Mac even when allowed";

    // One short wait, so the session can run to its end without touching a control.
    const JSONObject session { { u"app"_s, u"Studio"_s }, { u"steps"_s, JSONArray { JSONValue::object({ { u"action"_s, u"wait"_s }, { u"seconds"_s, 0.1 } }) } } };
    allowed->add(JobKind::macUISteps, u"com.example.Studio"_s);
    EXPECT_EQ(runError(job(u"steps"_s, JobKind::macUISteps, session)), ExecutorError(approval, ErrorCode::failed)) << "never on an entry";
    EXPECT_EQ(runError(job(u"steps2"_s, JobKind::macUISteps, session, true)), std::nullopt);

    Job confirm = job(u"confirm"_s, JobKind::macUIRead, { { u"app"_s, u"Studio"_s } }, true);
    confirm.needsConfirm = true;
    // With the entry gone, the last run can rest on nothing but describe(). needsConfirm takes
    // away what autonomous would give, and showing the job gives it back.
    allowed->remove(JobKind::macUIRead, u"com.example.Studio"_s);
    EXPECT_EQ(runError(confirm), ExecutorError(approval, ErrorCode::failed));
    awaitTask(executor->describe(confirm));
    EXPECT_EQ(runError(confirm), std::nullopt);
}

TEST_F(AppControlExecutorTest, anActOnAnEntryReadsTheControlAgain)
{
    use(studio);
    const UISnapshot snapshot = read();
    // The always-allow store never allows acts; a store that did still meets the live re-check.
    struct Allowing : MemoryAlwaysAllowStore {
        bool contains(const JobKind&, const QString&) const override { return true; }
    };
    // The new executor shares the old control, and with it the snapshot store, so the snapshot
    // read above still counts.
    executor = std::make_unique<AppControlExecutor>(control, std::make_shared<Allowing>(), u"app.tandrel.test"_s, log, [this] { return stop; });
    // The help text changes after the snapshot was taken, and nothing in the snapshot's own words
    // for Later is risky. A refusal therefore shows that run() looked at the control as it is now.
    desktop->setAttribute(test::findElement(*desktop, desktop->application(21), u"Later"_s), u"AXHelp"_s, { u"Delete it"_s });
    EXPECT_EQ(runError(job(u"later"_s, JobKind::macUIAct, act(snapshot, u"e3"_s, u"press"_s))),
        ExecutorError(approval, ErrorCode::failed)) << "its live words are risky, so it must be confirmed";
    // The control still differs from the snapshot, but its words are harmless, so the entry is
    // enough. It is the words that decide, not the change.
    desktop->setAttribute(test::findElement(*desktop, desktop->application(21), u"Later"_s), u"AXHelp"_s, { u"Soon"_s });
    EXPECT_EQ(runError(job(u"later2"_s, JobKind::macUIAct, act(snapshot, u"e3"_s, u"press"_s))), std::nullopt);
}

TEST_F(AppControlExecutorTest, writesOneActivityLinePerAction)
{
    use(studio);
    const UISnapshot snapshot = read();
    run(job(u"type"_s, JobKind::macUIAct, JSONObject(act(snapshot, u"e4"_s, u"type"_s)), true));
    run(job(u"shot"_s, JobKind::macUIScreenshot, { { u"app"_s, u"Studio"_s } }, true));
    run(job(u"steps"_s, JobKind::macUISteps,
        { { u"app"_s, u"Studio"_s }, { u"steps"_s, JSONArray { JSONValue::object({ { u"action"_s, u"press"_s }, { u"target"_s, u"Send"_s } }) } } }, true));
    // The first line comes from read(). Typing names the app but neither the field nor the text.
    // The screenshot's 800×600 is twice the window's 400 by 300 in each direction. The session
    // gets one line for the whole, with no line of its own for the press inside it.
    EXPECT_EQ(log->lines, (QStringList { u"Read the window of Studio (5 items)"_s, u"Type in Studio"_s, u"Took a screenshot of Studio (800×600)"_s,
                              u"Ran 1 of 1 steps in Studio"_s }));
    // The value Sent shows that the session really pressed the button and didn't just log a step.
    EXPECT_NE(test::findElement(*desktop, desktop->application(21), u"Sent"_s, u"AXValue"_s), nullptr);
}

TEST_F(AppControlExecutorTest, wordsItsApprovals)
{
    use(studio);
    const UISnapshot snapshot = read();
    const JSONObject twoSteps { { u"app"_s, u"Studio"_s },
        { u"steps"_s, JSONArray { JSONValue::object({ { u"action"_s, u"press"_s }, { u"target"_s, u"Send"_s } }),
                          JSONValue::object({ { u"action"_s, u"wait"_s }, { u"seconds"_s, 0.5 } }) } } };
    // describe() has to find words even for jobs that precheck() would refuse. Without an app it
    // says "an app's window", without steps it counts 0, and a reference that the snapshot lacks
    // appears as it was given. An unknown action with no snapshot becomes "press a control".
    struct Case {
        Job job;
        QString line;
    } lines[] = {
        { job(u"1"_s, JobKind::macUIRead, { { u"app"_s, u"Studio"_s } }), u"Let your AI agent read what Studio shows in its window"_s },
        { job(u"2"_s, JobKind::macUIScreenshot, {}), u"Let your AI agent take a screenshot of an app's window"_s },
        { job(u"3"_s, JobKind::macUISteps, twoSteps), u"Let your AI agent do 2 steps in Studio"_s },
        { job(u"4"_s, JobKind::macUISteps, { { u"app"_s, u"Studio"_s } }), u"Let your AI agent do 0 steps in Studio"_s },
        { job(u"5"_s, JobKind::macUIAct, act(snapshot, u"e4"_s, u"type"_s)), u"Let your AI agent replace the text in “Subject” in Studio"_s },
        { job(u"6"_s, JobKind::macUIAct, act(snapshot, u"e9"_s, u"increment"_s)), u"Let your AI agent change e9 in Studio"_s },
        { job(u"7"_s, JobKind::macUIAct, { { u"app"_s, u"Studio"_s }, { u"action"_s, u"poke"_s } }), u"Let your AI agent press a control in Studio"_s },
    };
    for (const Case& c : lines)
        EXPECT_EQ(awaitTask(executor->describe(c.job)), c.line);

    const QString browser = u"\n\nThis is a web browser. If you always allow it, your AI agent can read any site open in its front window, including your bank, without asking."_s;
    // The name is matched to the running Safari whatever its letter case, which brings the warning
    // in. The sentence and the list of apps keep the spelling the agent used.
    EXPECT_EQ(awaitTask(executor->approvalDetail(job(u"8"_s, JobKind::macUIRead, { { u"app"_s, u"safari"_s } }))),
        (ApprovalDetail { u"Your AI agent will see the buttons, fields and text in safari's front window. Password fields are never read."_s + browser,
            std::nullopt, { u"safari"_s } }));
    EXPECT_EQ(awaitTask(executor->approvalDetail(job(u"9"_s, JobKind::macUIRead, { { u"app"_s, u"Firefox"_s } }))).detail,
        u"Your AI agent will see the buttons, fields and text in Firefox's front window. Password fields are never read."_s)
        << "a browser that does not resolve gets no warning";
    EXPECT_TRUE(awaitTask(executor->approvalDetail(job(u"10"_s, JobKind::macUIScreenshot, { { u"app"_s, u"Safari"_s } }))).detail.endsWith(
        u"your AI agent can see any site open in its front window, including your bank, without asking."_s));
    // A job without an app gives a list of one empty name, not an empty list, and doesn't fail.
    EXPECT_EQ(awaitTask(executor->approvalDetail(job(u"11"_s, JobKind::macUIScreenshot, {}))).apps, QStringList { QString() });
    EXPECT_EQ(awaitTask(executor->approvalDetail(job(u"12"_s, JobKind::macUISteps, twoSteps))).detail,
        u"In Studio only, one step at a time, in this order:\n\n1. Press “Send”  \u26A0\uFE0E sends, deletes, buys or unlocks\n2. Wait 0.5 s\n\nIt stops at the first step that doesn't match, if another app comes to the front, or after 3 minutes. Password fields and fields for card numbers, codes or PINs are never touched. If Apple Pay, a passkey or Touch ID asks you to confirm, the session waits for you (up to 2 minutes) and never touches that sheet."_s);
    JSONObject typing = act(snapshot, u"e4"_s, u"type"_s);
    // One character over the limit: the detail shows the first 2000 and drops the last, without
    // the "…" that errors put after quoted input.
    typing[u"text"_s] = QString(2001, u'x');
    EXPECT_EQ(awaitTask(executor->approvalDetail(job(u"13"_s, JobKind::macUIAct, typing))).detail,
        u"Action: type\n\nText to type, replacing what the field holds now:\n"_s + QString(2000, u'x'));
}

TEST_F(AppControlExecutorTest, aSessionStopsWhenThePersonStops)
{
    // The person is at Studio, so the session waits for them, and they press stop meanwhile.
    QByteArray busy = studio;
    // The fixture's JSON has to open with exactly this text. If it didn't, replace() would find
    // nothing, Studio would not be in front and the session would go ahead without waiting.
    busy.replace(R"({"apps": [)", R"({"frontmost": 21, "idleSeconds": 30, "apps": [)");
    use(busy);
    // Fires from the event loop while run() is awaited, so the session's wait must leave the loop
    // free to run. The timer has to be set first, because run() returns only when the session is
    // over.
    QTimer::singleShot(50, [this] { stop.cancel(); });
    const JSONValue result = run(job(u"steps"_s, JobKind::macUISteps,
        { { u"app"_s, u"Studio"_s }, { u"steps"_s, JSONArray { JSONValue::object({ { u"action"_s, u"press"_s }, { u"target"_s, u"Send"_s } }),
                                               JSONValue::object({ { u"action"_s, u"press"_s }, { u"target"_s, u"Later"_s } }) } } },
        true));
    // A stopped session isn't an error: run() returns a normal result that says before which step
    // it ended and why. The one wait for the person is counted although it never led to a step.
    const UIStepsResult session = UIStepsResult::fromJSON(result);
    EXPECT_EQ(session.stopped, u"Stopped before step 1: AI agent control was stopped or paused on this Mac. Nothing more was done."_s);
    EXPECT_EQ(session.personWaits, 1);
    // Status still reads Draft, so the stop came before the first press and not just before the
    // second.
    EXPECT_NE(test::findElement(*desktop, desktop->application(21), u"Draft"_s, u"AXValue"_s), nullptr) << "nothing was pressed";
    // Both steps count towards the total even though neither was tried, and the line says that the
    // session ended early.
    EXPECT_EQ(log->lines.last(), u"Ran 0 of 2 steps in Studio (stopped early)"_s);
}
