// Every dialog of the windows answers the keyboard as soon as it opens, before anything in it was
// clicked: Tab moves between its buttons with a visible focus ring, and Escape closes it without
// doing what it asks about.
#include "MacBridge/AppleTV/AppleTVPairingStore.h"
#include "MacKit/Scripts/ScriptLibrary.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "support/Await.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tandrel;
using namespace tandrel::test;

namespace {

bool shown(QQuickWindow* window, const char* name)
{
    QQuickItem* item = WindowHarness::find(window, name);
    return item && item->isVisible();
}

// One confirmation: what the model holds first, where its button is (a pane alone in a window, or
// the settings window's Connection tab), its buttons in Tab order, and whether what it would remove
// is still there.
struct Confirmation {
    const char* name;
    std::function<WindowHarness::Options()> options;
    std::function<void(WindowHarness&)> prepare;
    const char* pane; // none: the settings window
    const char* opener;
    std::vector<const char*> buttons;
    std::function<bool(WindowHarness&)> unchanged;
};

QQuickWindow* show(WindowHarness& harness, const Confirmation& confirmation)
{
    if (!confirmation.pane)
        return harness.open("settings");
    QQuickItem* item = harness.load(QStringLiteral("%1 { width: 760; height: 620 }").arg(confirmation.pane), 760, 620);
    return item ? item->window() : nullptr;
}

const Confirmation confirmations[] = {
    { "Clear Log", [] { return WindowHarness::Options {}; },
        [](WindowHarness& harness) { harness.model().log().add(ActivityLog::Kind::action, QStringLiteral("Opened a note")); },
        "ActivityPane", "clearLog", { "cancelClear", "confirmClear" },
        [](WindowHarness& harness) { return harness.model().log().entries().size() == 1; } },
    { "Forget Apple TV", [] { return WindowHarness::Options {}; },
        [](WindowHarness& harness) {
            awaitTask(harness.model().appleTVPairings()->save({ { "a", "Den", CompanionCredentials { "key", "a", "secret", "client" } } }));
        },
        "AppleAppsPane", "forget", { "cancelForget", "confirmForget" },
        [](WindowHarness& harness) { return awaitTask(harness.model().appleTVPairings()->load()).size() == 1; } },
    { "Disconnect", WindowHarness::pairedOptions, [](WindowHarness& harness) { harness.defaults().setValue("settings.tab", "connection"); },
        nullptr, "disconnect", { "cancelDisconnect", "confirmDisconnect" },
        [](WindowHarness& harness) { return harness.model().bridge().isPaired(); } },
};

bool ringShows(QQuickItem* button)
{
    QQuickItem* ring = WindowHarness::find(button, "focusRing");
    return ring && ring->isVisible();
}

} // namespace

TEST(DialogKeys, TabShowsWhereTheKeyboardIsAndEscapeCancelsEveryConfirmation)
{
    for (const Confirmation& confirmation : confirmations) {
        SCOPED_TRACE(confirmation.name);
        WindowHarness harness(confirmation.options());
        confirmation.prepare(harness);
        QQuickWindow* window = show(harness, confirmation);
        ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
        WindowHarness::wait(0);
        WindowHarness::click(WindowHarness::find(window, confirmation.opener));
        const char* first = confirmation.buttons.front();
        ASSERT_TRUE(WindowHarness::waitFor([&] { return shown(window, first); }));

        // Round the buttons and back to the first: each in turn has the keyboard and shows it.
        for (size_t press = 0; press <= confirmation.buttons.size(); ++press) {
            QTest::keyClick(window, Qt::Key_Tab);
            WindowHarness::wait(0);
            QQuickItem* button = WindowHarness::find(window, confirmation.buttons[press % confirmation.buttons.size()]);
            EXPECT_TRUE(button->hasActiveFocus()) << "press " << press << ": " << button->objectName().toStdString();
            EXPECT_TRUE(ringShows(button)) << "press " << press;
            for (const char* other : confirmation.buttons) {
                if (WindowHarness::find(window, other) != button)
                    EXPECT_FALSE(ringShows(WindowHarness::find(window, other))) << other;
            }
        }
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(WindowHarness::waitFor([&] { return !shown(window, first); }));
        EXPECT_TRUE(confirmation.unchanged(harness));

        // Opened again, Escape closes it at once, before any Tab.
        WindowHarness::click(WindowHarness::find(window, confirmation.opener));
        ASSERT_TRUE(WindowHarness::waitFor([&] { return shown(window, first); }));
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(WindowHarness::waitFor([&] { return !shown(window, first); }));
        EXPECT_TRUE(confirmation.unchanged(harness));
    }
}

TEST(DialogKeys, TheScriptEditorClosesOnEscapeBeforeAnyFieldWasClicked)
{
    WindowHarness harness;
    QQuickItem* pane = harness.load("ScriptsPane { width: 760; height: 620 }", 760, 620);
    ASSERT_NE(pane, nullptr) << qPrintable(harness.errors());
    QQuickWindow* window = pane->window();
    WindowHarness::click(WindowHarness::find(pane, "newScript"));
    ASSERT_TRUE(WindowHarness::waitFor([&] { return shown(window, "ScriptEditor"); }));
    // Tab starts in the editor, not in the pane behind it.
    QTest::keyClick(window, Qt::Key_Tab);
    WindowHarness::wait(0);
    EXPECT_TRUE(WindowHarness::find(window, "nameField")->hasActiveFocus());

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(WindowHarness::waitFor([&] { return !shown(window, "ScriptEditor"); }));
    EXPECT_TRUE(harness.model().library().all().empty());
}
