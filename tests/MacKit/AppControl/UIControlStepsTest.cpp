/*
 * Runs lists of steps against a small simulated app and checks what the session reports: the steps
 * done, the reason it stopped, and how often it waited for a system prompt or for the person. Each
 * test sets the front app and the idle time on the scripted backend, then calls run(), which hands
 * the fake clock and sleep to the session. Sleeping moves the same clock the session is timed by,
 * so minutes of waiting pass at once and the recorded sleeps show how long it waited. The stop
 * function passed to run() plays the person ending the session.
 */
#include "MacKit/Actions/ActionError.h"
#include "MacKit/AppControl/UIControl.h"
#include "ScriptedBackend.h"
#include "support/Await.h"
#include "support/SimulatedDesktop.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using test::simulatedDesktop;

namespace {

const UIApp forms { u"Forms"_s, u"com.example.Forms"_s, 6 };
// This app is not on the simulated desktop. It exists only as an answer to who is in front, where
// the session takes it for a system prompt.
const UIApp applePay { u"Apple Pay"_s, u"com.apple.PassKit.UIService"_s, 50 };

UIStep press(const QString& target)
{
    return { u"press"_s, target };
}

UIStep wait(double seconds)
{
    // The four empty values hold the places of the fields between the kind and the seconds.
    return { u"wait"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt, seconds };
}

class UIControlStepsTest : public testing::Test {
protected:
    UIControlStepsTest()
        : desktop(simulatedDesktop(R"({"apps": [{"pid": 6, "name": "Forms", "bundleId": "com.example.Forms", "windows": [
            {"AXTitle": "Main", "AXChildren": [
              {"AXRole": "AXButton", "AXTitle": "Go", "actions": ["AXPress"], "on": {"AXPress": [{"set": "count", "attributes": {"AXValue": "pressed"}}]}},
              {"AXRole": "AXStaticText", "AXTitle": "Count", "id": "count", "AXValue": "never"},
              {"AXRole": "AXPopUpButton", "AXTitle": "Font", "actions": ["AXShowMenu"]},
              {"AXRole": "AXButton", "AXTitle": "Quit", "actions": ["AXPress"], "on": {"AXPress": [{"quit": 6}]}}]}]}]})"))
        , backend(std::make_shared<test::ScriptedBackend>(desktop))
        , control(backend, nullptr, std::make_shared<UISnapshotStore>([] { return 0.0; }))
    {
    }

    UIStepsResult run(std::vector<UIStep> steps, UIControl::Stopped stopped = [] { return false; }, const QString& app = u"Forms"_s)
    {
        return awaitTask(control.runSteps(app, std::nullopt, std::move(steps), UIGuard(), time.clock(), time.sleeper(), std::move(stopped)));
    }
    QString count() const
    {
        // Read straight from the desktop, so the look adds nothing to the backend's counts. The
        // text is “never” until Go is pressed; a second press sets the same “pressed”, so this
        // shows that a press happened, not how many.
        return AXBackend::axValueText(*desktop, test::findElement(*desktop, desktop->application(6), u"Count"_s)).value_or(u"-"_s);
    }

    // Members are set up in this order: the backend needs the desktop, and the control needs the
    // backend.
    test::FakeTime time;
    std::shared_ptr<DesktopWorkspace> desktop;
    std::shared_ptr<test::ScriptedBackend> backend;
    UIControl control;
};

const QString allRan = u"All steps ran. Read the app again to see the result."_s;
const QString early = u"The session stopped early. Read the app again before trying anything else."_s;

} // namespace

TEST_F(UIControlStepsTest, waitsOnlyNeverLookAtTheScreen)
{
    const UIStepsResult result = run({ wait(0.5), wait(1) });
    EXPECT_EQ(result, (UIStepsResult { u"Forms"_s, 2, 2, { { 1, u"wait"_s }, { 2, u"wait"_s } }, std::nullopt, allRan, 0, 0 }));
    EXPECT_EQ(time.sleeps, (std::vector<double> { 0.5, 1 }));
    // With waits alone there is nothing to match, so the front app is not asked for either.
    EXPECT_EQ(backend->frontAsked, 0);
    EXPECT_EQ(awaitTask(control.runSteps(u"Forms"_s, std::nullopt, {}, UIGuard(), time.clock(), time.sleeper(), [] { return false; })),
        (UIStepsResult { u"Forms"_s, 0, 0, {}, std::nullopt, allRan }));
    // The app is looked up even when no step needs it, and a failure there is thrown, not reported
    // as a stopped session.
    EXPECT_THROW(run({ wait(1) }, [] { return false; }, u"Nope"_s), ActionError) << "the first resolve throws";
}

TEST_F(UIControlStepsTest, aSystemPromptsTimeIsNotTheSessions)
{
    bool jumped = false;
    backend->front = [&] { return time.now < 10 ? applePay : forms; };
    backend->idle = [&] {
        // Long work after the prompt left: past 3 minutes only if the prompt's 10 s counted.
        if (!std::exchange(jumped, true))
            time.now += 171;
        return 3600.0;
    };
    const UIStepsResult result = run({ press(u"Go"_s), press(u"Go"_s) });
    EXPECT_EQ(result.stopped, std::nullopt);
    EXPECT_EQ(result.completed, 2);
    EXPECT_EQ(result.sheetWaits, 1);
    EXPECT_EQ(count(), u"pressed"_s);
}

TEST_F(UIControlStepsTest, aSystemPromptThatStaysStopsTheSession)
{
    backend->front = [] { return applePay; };
    const UIStepsResult result = run({ press(u"Go"_s) });
    EXPECT_EQ(result.stopped, u"Stopped before step 1: Apple Pay was still waiting for the user after 2 minutes."_s);
    // The wait is counted only when the prompt goes away, and this one stays.
    EXPECT_EQ(result.sheetWaits, 0);
    EXPECT_EQ(result.note, early);
    // 240 sleeps of half a second make up the 2 minutes named in the message.
    EXPECT_EQ(time.sleeps.size(), 240u);
    EXPECT_EQ(count(), u"never"_s);
}

TEST_F(UIControlStepsTest, aWaitForThePersonCountsOnce)
{
    backend->front = [] { return forms; };
    backend->idle = [&] { return time.now < 2 ? 30.0 : 200.0; };
    const UIStepsResult result = run({ press(u"Go"_s) });
    EXPECT_EQ(result.completed, 1);
    EXPECT_EQ(result.personWaits, 1);
    // The person counts as away once the clock reaches 2 s, after four sleeps of 0.5 s. However
    // many polls it took, that is one wait.
    EXPECT_EQ(time.sleeps, std::vector<double>(4, 0.5));

    backend->front = [] { return UIApp { u"Mail"_s, std::nullopt, 7 }; };
    backend->idle = [] { return 0.0; };
    time.sleeps.clear();
    EXPECT_EQ(run({ press(u"Go"_s) }).personWaits, 0) << "another app in front";
    EXPECT_TRUE(time.sleeps.empty());
}

TEST_F(UIControlStepsTest, stopsWhereAStepCannotBeDone)
{
    // No app is in front by default, so Forms is in the background and the menu is refused. The
    // steps already done stay in the result, and the failed one is not listed.
    const UIStepsResult menu = run({ press(u"Go"_s), press(u"Go"_s), { u"show_menu"_s, u"Font"_s } });
    EXPECT_EQ(menu.completed, 2);
    EXPECT_EQ(menu.steps, (std::vector<UIStepsResult::Done> { { 1, u"press"_s, u"Go"_s }, { 2, u"press"_s, u"Go"_s } }));
    EXPECT_TRUE(menu.stopped->startsWith(u"Stopped at step 3: Opening a menu would draw it on the person's screen while Forms"_s));

    EXPECT_EQ(run({ press(u"Nothing"_s) }).stopped, u"Stopped at step 1: No control that can press reads “Nothing” in the window now."_s);

    // Run last, because this press takes Forms off the desktop for good. The press itself counts
    // as done; the lookup for step 2 then fails, which reads “before step 2” and not “at”.
    const UIStepsResult quit = run({ press(u"Quit"_s), press(u"Go"_s) });
    EXPECT_EQ(quit.completed, 1);
    EXPECT_EQ(quit.stopped, u"Stopped before step 2: “Forms” isn't running on this Mac. Use mac_list_apps to see what is open."_s);
    EXPECT_EQ(quit.app, u"Forms"_s);
}

TEST_F(UIControlStepsTest, thePersonComingBackAfterEveryMatchStopsTheStep)
{
    // Before each walk the person is away; after each match they were just there.
    int asked = 0;
    backend->front = [] { return forms; };
    // The answers run 200, 30, 200 in each round: away before the walk, back after the match, away
    // again, which ends the wait. Six rounds make 18 asks and six waits, and then the step is
    // given up without a press.
    backend->idle = [&] { return ++asked % 3 == 2 ? 30.0 : 200.0; };
    const UIStepsResult result = run({ press(u"Go"_s) });
    EXPECT_EQ(result.stopped, u"Stopped at step 1: Forms kept coming to the front while the step was being matched."_s);
    EXPECT_EQ(result.personWaits, 6);
    EXPECT_EQ(asked, 18) << "matched six times";
    EXPECT_EQ(backend->performed, 0);
}

TEST_F(UIControlStepsTest, thePersonsStopEndsTheSession)
{
    backend->front = [] { return forms; };
    backend->idle = [] { return 30.0; };
    // The stop is noticed during the wait for the person: two sleeps of 0.5 s bring the clock to 1
    // s.
    const UIStepsResult waiting = run({ press(u"Go"_s), press(u"Go"_s) }, [&] { return time.now >= 1; });
    EXPECT_EQ(waiting.stopped, u"Stopped before step 1: AI agent control was stopped or paused on this Mac. Nothing more was done."_s);
    EXPECT_EQ(waiting.completed, 0);
    EXPECT_EQ(backend->performed, 0);
    EXPECT_EQ(time.sleeps.size(), 2u);

    backend->idle = [] { return 3600.0; };
    int asked = 0;
    // The first two asks let the session go on, and both fall within step 1. The third comes
    // before step 2, so the press is done and the wait never starts.
    const UIStepsResult between = run({ press(u"Go"_s), wait(1), press(u"Go"_s) }, [&] { return ++asked > 2; });
    EXPECT_EQ(between.completed, 1) << "stopped before the wait";
    EXPECT_EQ(between.stopped, u"Stopped before step 2: AI agent control was stopped or paused on this Mac. Nothing more was done."_s);
    EXPECT_EQ(backend->performed, 1);
}
