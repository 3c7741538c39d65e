/*
 * Drives the welcome window from outside: WindowHarness opens the scene, finds items by name,
 * clicks and types, and the tests compare what the items show with the state of the view model
 * behind them. The helpers below reach that view model and its pairing draft through the window's
 * Qt properties. A harness is started either unpaired, where the flow begins at the connect step,
 * or with pairedOptions(), where it begins at choose. Effects that arrive through the event loop
 * are polled with waitFor, while step, label and enabled state are read straight after a click.
 */
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "Platform/MemoryKeychain.h"
#include "Platform/ObservableDefaults.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Windows/WelcomeViewModel.h"
#include "support/Await.h"
#include "support/TestService.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QAccessible>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

// Follows two properties, the window's "view" item and that item's "flow". A window without a view
// gives null, and so does a "flow" of another type, because value<T*>() yields null when it cannot
// convert.
WelcomeViewModel* flowOf(QQuickWindow* window)
{
    auto* view = window->property("view").value<QQuickItem*>();
    return view ? view->property("flow").value<WelcomeViewModel*>() : nullptr;
}

PairingDraft* draftOf(QQuickWindow* window)
{
    WelcomeViewModel* flow = flowOf(window);
    return flow ? flow->pairing() : nullptr;
}

// An item that is not there reads as "(none)", so a comparison fails with a readable text instead
// of a null dereference.
QString textOf(QQuickWindow* window, const char* name)
{
    QQuickItem* item = WindowHarness::find(window, name);
    return item ? item->property("text").toString() : QStringLiteral("(none)");
}

} // namespace

TEST(Welcome, IsAFixedWindowWithItsTitleAndItsButtons)
{
    WindowHarness harness;
    QQuickWindow* window = harness.open("welcome");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    EXPECT_EQ(window->title(), "Welcome to Tandrel");
    EXPECT_EQ(window->size(), QSize(560, 620));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(window->minimumSize(), QSize(560, 620));
    EXPECT_EQ(window->maximumSize(), QSize(560, 620));
    EXPECT_FALSE(window->flags().testFlag(Qt::WindowTitleHint));
    ASSERT_NE(WindowHarness::find(window, "onboarding.continue"), nullptr);
    ASSERT_NE(WindowHarness::find(window, "onboarding.otherWay"), nullptr);
    EXPECT_EQ(textOf(window, "onboarding.continue"), "Sign In");
    EXPECT_EQ(textOf(window, "stepHeading"), "Connect your AI agent to your iCloud.");
    // Opening the window has to bring the app forward once, not once for each item or step it
    // builds.
    EXPECT_EQ(harness.activations(), 1);
}

TEST(Welcome, OpenedWhilePairedStartsAtChooseWithTheSecondMarkLong)
{
    WindowHarness harness(WindowHarness::pairedOptions());
    // The rest of the test rests on this: the flow picks its first step from the pairing state it
    // finds when the window opens.
    ASSERT_TRUE(harness.model().bridge().isPaired());
    QQuickWindow* window = harness.open("welcome");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    EXPECT_EQ(flowOf(window)->step(), WelcomeViewModel::Step::choose);
    EXPECT_EQ(textOf(window, "stepHeading"), "Flip one switch.");
    QQuickItem* dots = WindowHarness::find(window, "stepDots");
    ASSERT_NE(dots, nullptr);
    // The mark of the current step is 22 wide and the others 8. Marks count from 0 and the spoken
    // name from 1, so choose is dot1 and "Step 2 of 3".
    EXPECT_EQ(WindowHarness::find(dots, "dot0")->width(), 8);
    EXPECT_EQ(WindowHarness::find(dots, "dot1")->width(), 22);
    EXPECT_EQ(WindowHarness::find(dots, "dot2")->width(), 8);
    // The step is otherwise told by width alone, so the row of marks must carry it as an
    // accessible name.
    QAccessibleInterface* marks = QAccessible::queryAccessibleInterface(dots);
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->text(QAccessible::Name), "Step 2 of 3");
}

TEST(Welcome, ChooseFinishesAtOnceWithAppControlOffAndGoesOnToPermissionsWithItOn)
{
    WindowHarness harness(WindowHarness::pairedOptions());
    QQuickWindow* window = harness.open("welcome");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    // App control starts off here, which leaves nothing to ask permission for, so choose is the
    // last step and its button says "Done".
    EXPECT_EQ(textOf(window, "onboarding.continue"), "Done");

    // Switches are found by their visible label, so rewording the label breaks this lookup as well
    // as the log check below.
    QQuickItem* appControl = WindowHarness::find(window, "switch.Let your AI agent use apps");
    ASSERT_NE(appControl, nullptr);
    WindowHarness::click(appControl);
    // The setting is changed by a task, as the awaited set() further down shows, so the new value
    // may come only after some turns of the event loop.
    EXPECT_TRUE(WindowHarness::waitFor([&] { return harness.model().settings().appControl(); }));
    EXPECT_EQ(textOf(window, "onboarding.continue"), "Continue");
    EXPECT_TRUE(harness.model().log().entries().front().text.startsWith("Let your AI agent use apps: on"));
    WindowHarness::click(WindowHarness::find(window, "onboarding.continue"));
    EXPECT_EQ(flowOf(window)->step(), WelcomeViewModel::Step::permissions);
    EXPECT_EQ(textOf(window, "stepHeading"), "Allow three things.");
    EXPECT_EQ(textOf(window, "onboarding.continue"), "Done");
    EXPECT_NE(WindowHarness::find(window, "automationRow"), nullptr);

    // Turns the setting off through the model while the permissions step is showing. The button
    // there must still finish the flow, and the reopened window then finds app control off.
    ASSERT_TRUE(awaitTask(harness.model().settings().set(MacSettings::Switch::appControl, false, harness.model().log())));
    WindowHarness::click(WindowHarness::find(window, "onboarding.continue"));
    // The router answers null for a scene that has no open window, which is how the tests see that
    // the window has closed.
    EXPECT_TRUE(WindowHarness::waitFor([&] { return harness.router().window("welcome") == nullptr; }));
    // Opened again once paired, the flow starts over at choose, which finishes at once now.
    QQuickWindow* again = harness.open("welcome");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(flowOf(again)->step(), WelcomeViewModel::Step::choose);
    WindowHarness::click(WindowHarness::find(again, "onboarding.continue"));
    EXPECT_TRUE(WindowHarness::waitFor([&] { return harness.router().window("welcome") == nullptr; }));
}

TEST(Welcome, FinishingMarksItDoneThenOpensTheMainWindowThenCloses)
{
    WindowHarness harness(WindowHarness::pairedOptions());
    QQuickWindow* window = harness.open("welcome");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    // Three unrelated signals append to one list, so their relative order can be compared as a
    // whole.
    QStringList order;
    QObject::connect(&harness.model().observableDefaults(), &ObservableDefaults::changed, [&](const QString& key) {
        // The signal reports other keys too, and those would put extra entries in the list.
        if (key == WelcomeViewModel::doneKey)
            order << key;
    });
    QObject::connect(&harness.router(), &WindowRouter::built, [&](const QString& scene, QQuickWindow*) { order << "opened " + scene; });
    // destroyed comes from the QObject destructor, so this entry marks the real end of the window
    // and not just its hiding. Waiting for it also means that the two earlier events have had
    // their chance to be recorded.
    QObject::connect(window, &QObject::destroyed, [&] { order << "welcome gone"; });

    WindowHarness::click(WindowHarness::find(window, "onboarding.continue"));
    EXPECT_TRUE(WindowHarness::waitFor([&] { return order.contains("welcome gone"); }));
    // The main window is built before the welcome window goes, so the app is not left without a
    // window in between.
    EXPECT_EQ(order, (QStringList { "onboarding.done", "opened main", "welcome gone" }));
    EXPECT_EQ(harness.defaults().boolValue(WelcomeViewModel::doneKey), true);
    ASSERT_NE(harness.router().window("main"), nullptr);
    EXPECT_TRUE(harness.router().window("main")->isVisible());
}

TEST(Welcome, TheCodeModeWaitsForAWholeCodeAndAnAttemptUnderWay)
{
    TestService service;
    // The 400 ms delay holds the attempt open long enough for the "Connecting…" checks to run
    // before the refusal arrives.
    service.on("POST", "/device/pair", Reply { 404, R"({"error":"No such code."})", {}, 400ms });
    WindowHarness::Options options;
    // Points the connector address at the local test service and puts in a NetworkTransport, so
    // the attempt makes a real HTTP request that the service can count.
    options.adjust = [&](AppModel::Environment& environment) {
        JSONObject members = environment.info.members();
        members.insert({ QStringLiteral("BridgeConnectorURL"), JSONValue(service.url().toString()) });
        environment.info = AppInfo(members);
        environment.transport = std::make_shared<NetworkTransport>();
    };
    WindowHarness harness(options);
    QQuickWindow* window = harness.open("welcome");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    // The flow opens in passkey mode, where the code field does not exist, so the mode has to be
    // switched before the field is looked up.
    WindowHarness::click(WindowHarness::find(window, "onboarding.otherWay"));
    QQuickItem* field = WindowHarness::find(window, "codeField");
    ASSERT_NE(field, nullptr);
    QQuickItem* primary = WindowHarness::find(window, "onboarding.continue");
    EXPECT_EQ(primary->property("text").toString(), "Connect");

    // The field drops the hyphen and raises the letters: "7kq4-mz2" becomes "7KQ4MZ2". That is
    // seven characters, one short of a whole code, so the button stays disabled until the "p"
    // makes eight.
    WindowHarness::type(field, "7kq4-mz2");
    EXPECT_EQ(field->property("text").toString(), "7KQ4MZ2");
    EXPECT_FALSE(primary->isEnabled());
    WindowHarness::type(field, "p");
    EXPECT_TRUE(primary->isEnabled());

    WindowHarness::click(primary);
    EXPECT_EQ(primary->property("text").toString(), "Connecting…");
    EXPECT_FALSE(primary->isEnabled());
    // While the attempt runs, the mode button and the field are locked as well, so neither the
    // mode nor the code can change under it.
    EXPECT_FALSE(WindowHarness::find(window, "onboarding.otherWay")->isEnabled());
    EXPECT_FALSE(field->isEnabled());

    QQuickItem* error = WindowHarness::find(window, "pairingError");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(WindowHarness::waitFor([&] { return error->isVisible(); }));
    // The person sees the app's own sentence, not the "No such code." that the service sent.
    EXPECT_EQ(error->property("text").toString(),
        "That code didn't work. A code works once and only for 10 minutes. Ask your AI agent for a new one.");
    // The refused code stays in the field and the flow stays at connect, so a mistyped character
    // can be corrected without typing the rest again.
    EXPECT_EQ(field->property("text").toString(), "7KQ4MZ2P");
    EXPECT_EQ(primary->property("text").toString(), "Connect");
    EXPECT_EQ(flowOf(window)->step(), WelcomeViewModel::Step::connect);
    // One click makes one request: a refusal is not retried.
    EXPECT_EQ(service.requests("/device/pair").size(), 1u);
}

TEST(Welcome, TheModeButtonClearsWhatTheLastAttemptSaidAndSwapsTheBody)
{
    WindowHarness harness;
    QQuickWindow* window = harness.open("welcome");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    PairingDraft* draft = draftOf(window);
    // Setting the note directly stands for a cancelled sign-in, so the test needs no passkey
    // prompt.
    draft->setNote("Sign-in was cancelled. Nothing changed.");
    EXPECT_TRUE(WindowHarness::find(window, "passkeyNote")->isVisible());
    // Kept to show that switching to the code and back restores the same text.
    const QString passkeyBody = textOf(window, "stepBody");
    EXPECT_TRUE(passkeyBody.startsWith("Sign in, flip one switch"));
    QQuickItem* mode = WindowHarness::find(window, "onboarding.otherWay");
    // This button's visible label is read from its contentItem, not from a text property of its
    // own as with the primary button.
    EXPECT_EQ(mode->property("contentItem").value<QQuickItem*>()->property("text"), "Use a code from your AI agent instead");

    WindowHarness::click(mode);
    EXPECT_TRUE(draft->showsCode());
    EXPECT_EQ(draft->note(), "");
    EXPECT_EQ(textOf(window, "stepBody"),
        "Ask your AI agent, like Claude or ChatGPT: “Connect my Mac to Tandrel.” It shows an 8-character code. Type it here within 10 minutes.");
    EXPECT_NE(WindowHarness::find(window, "codeField"), nullptr);
    EXPECT_EQ(mode->property("contentItem").value<QQuickItem*>()->property("text"), "Sign in with your passkey instead");

    // The first switch cleared a note, and this one must clear an error. Both live in the same
    // draft, which outlasts the change of mode.
    draft->setError("That didn't work. Try again.");
    WindowHarness::click(mode);
    EXPECT_FALSE(draft->showsCode());
    EXPECT_EQ(draft->error(), "");
    EXPECT_EQ(textOf(window, "stepBody"), passkeyBody);
    EXPECT_EQ(WindowHarness::find(window, "codeField"), nullptr);
}
