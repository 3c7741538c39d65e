/*
 * Loads the Apple apps pane into a harness window and works it by mouse, checking what is visible,
 * where it sits and what a click leads to. Items are found by object name, and popovers and the
 * confirmation are looked up from the window. Settings and pairings are put in place through the
 * harness's model before the pane is loaded. The list of TVs arrives some time after that, so
 * tests wait for an item to appear or go before they judge the rest.
 */
#include "MacBridge/AppleTV/AppleTVPairingStore.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "support/Await.h"
#include "support/WindowHarness/WindowHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Returns null when the pane does not load, after reporting the QML errors. Each caller has to
// check the result before using it.
QQuickItem* loadPane(WindowHarness& harness)
{
    QQuickItem* pane = harness.load("AppleAppsPane { width: 800; height: 900 }", 800, 900);
    EXPECT_NE(pane, nullptr) << qPrintable(harness.errors());
    return pane;
}

// An item that was never created and one that is hidden both count as not shown. isVisible() is
// also false when a parent is hidden.
bool shown(QQuickItem* pane, const char* name)
{
    QQuickItem* item = WindowHarness::find(pane, name);
    return item && item->isVisible();
}

} // namespace

TEST(AppleAppsPane, OnlyMessagesHasTheFullDiskAccessButtonAndItOpensThatPane)
{
    WindowHarness harness;
    QQuickItem* pane = loadPane(harness);
    ASSERT_NE(pane, nullptr);
    const auto buttons = WindowHarness::findAll(pane, "fullDiskAccess");
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_TRUE(buttons.front()->isVisible());
    QQuickItem* messages = WindowHarness::find(pane, "serviceRow.messages");
    ASSERT_NE(messages, nullptr);
    // The one button found in the pane is the same item as the one found inside the Messages row,
    // so it belongs to that row.
    EXPECT_EQ(WindowHarness::find(messages, "fullDiskAccess"), buttons.front());
    // iCloud Drive and AirDrop explain themselves; the other rows have no info.
    for (const char* service : { "reminders", "calendar", "contacts", "notes", "drive", "photos", "messages", "airdrop" }) {
        QQuickItem* row = WindowHarness::find(pane, QStringLiteral("serviceRow.") + service);
        ASSERT_NE(row, nullptr) << service;
        const bool explained = QByteArray(service) == "drive" || QByteArray(service) == "airdrop";
        EXPECT_EQ(shown(row, "info"), explained) << service;
    }

    WindowHarness::click(WindowHarness::find(buttons.front(), "infoButton"));
    // Searched from the window, because a popover's content need not be among the pane's own
    // items.
    QQuickItem* action = WindowHarness::find(pane->window(), "popoverAction");
    // The null check comes first, so the wait never reads a missing item.
    ASSERT_TRUE(action && WindowHarness::waitFor([&] { return action->isVisible(); }));
    EXPECT_EQ(action->property("text"), QStringLiteral("Open Full Disk Access…"));
    WindowHarness::click(action);
    // The harness's opener keeps a list of what was opened, which shows that the click led to one
    // address and which it was.
    ASSERT_EQ(harness.opener().opened().size(), 1u);
    EXPECT_EQ(harness.opener().opened().front().first.toString(),
        "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
}

TEST(AppleAppsPane, InfoButtonsFollowTheTextAndTheSwitchesEndTheRows)
{
    WindowHarness harness;
    QQuickItem* pane = loadPane(harness);
    ASSERT_NE(pane, nullptr);
    // Lets pending events run, so that the layout is settled before positions are measured.
    WindowHarness::wait(0);
    for (const char* service : { "drive", "airdrop", "messages" }) {
        SCOPED_TRACE(service);
        QQuickItem* row = WindowHarness::find(pane, QStringLiteral("serviceRow.") + service);
        ASSERT_NE(row, nullptr);
        QQuickItem* title = WindowHarness::find(row, "title");
        QQuickItem* detail = WindowHarness::find(row, "detail");
        // Messages carries the Full Disk Access button where the other two have their info button,
        // and the same spacing holds for both.
        QQuickItem* info = WindowHarness::find(row, QByteArray(service) == "messages" ? "fullDiskAccess" : "info");
        // The switch is named by the row's visible title, such as "switch.iCloud Drive", not by
        // the service's key.
        QQuickItem* toggle = WindowHarness::find(row, "switch." + title->property("text").toString());
        ASSERT_TRUE(detail && info && toggle);
        // The texts are no wider than their longer line, and the button comes 8 after them.
        EXPECT_LE(detail->width(), std::ceil(std::max(title->implicitWidth(), detail->implicitWidth())) + 1);
        // Positions are mapped into the row first, since the items may have different parents. If
        // the detail starts at 50 and is 200 wide, the text ends at 250 and the button has to
        // start between 257 and 259.
        const qreal textEnd = detail->mapToItem(row, QPointF(detail->width(), 0)).x();
        EXPECT_NEAR(info->mapToItem(row, QPointF()).x() - textEnd, 8, 1);
        // The right edge of the switch meets the right edge of the row, give or take 1.
        EXPECT_NEAR(toggle->mapToItem(row, QPointF(toggle->width(), 0)).x(), row->width(), 1);
    }
}

TEST(AppleAppsPane, AForgottenTVLeavesTheListAfterTheConfirmation)
{
    WindowHarness harness;
    // Saved before the pane is loaded, so that its first read already finds the TV.
    awaitTask(harness.model().appleTVPairings()->save({ { "a", "Den", CompanionCredentials { "key", "a", "secret", "client" } } }));
    QQuickItem* pane = loadPane(harness);
    ASSERT_NE(pane, nullptr);
    // The TV shows up once the list has been read. Only after that does the missing "no Apple TV"
    // text mean anything.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return shown(pane, "appleTV.a"); }));
    EXPECT_FALSE(shown(pane, "noAppleTV"));

    // The button is looked for inside this TV's own row, so the click cannot land on another
    // one's.
    WindowHarness::click(WindowHarness::find(WindowHarness::find(pane, "appleTV.a"), "forget"));
    QQuickItem* title = WindowHarness::find(pane->window(), "forgetTitle");
    // Waits for the question to show before its text is read and its button pressed.
    ASSERT_TRUE(title && WindowHarness::waitFor([&] { return title->isVisible(); }));
    EXPECT_EQ(title->property("text"), "Forget Den?");
    WindowHarness::click(WindowHarness::find(pane->window(), "confirmForget"));
    // App control is off, so the section goes with its last TV.
    EXPECT_TRUE(WindowHarness::waitFor([&] { return !shown(pane, "pairedSection"); }));
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(harness.model().log().entries().front().text, "Forgot Apple TV: Den");
}

TEST(AppleAppsPane, WithAppControlOnAndNoTVThePairedSectionSaysHowToPairOne)
{
    WindowHarness harness;
    // The switch has to be on, because without a TV it is the one thing that keeps the section on
    // the pane.
    ASSERT_TRUE(awaitTask(harness.model().settings().set(MacSettings::Switch::appControl, true, harness.model().log())));
    QQuickItem* pane = loadPane(harness);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return shown(pane, "noAppleTV"); }));
    EXPECT_TRUE(shown(pane, "pairedSection"));
    // The first 27 characters are the opening sentence with the space after it. The instructions
    // that follow can be reworded without breaking the test.
    EXPECT_EQ(WindowHarness::find(pane, "noAppleTV")->property("text").toString().left(27), "No Apple TV is paired yet. ");
}

TEST(AppleAppsPane, TheAppleHomeRowShowsWithAPageToGetItAndItsSwitchWaitsForPairing)
{
    WindowHarness without;
    QQuickItem* pane = loadPane(without);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(shown(pane, "homeSection"));

    // A second harness is needed, as the info with the page address is given when a harness is
    // built.
    WindowHarness with({ .info = { { QStringLiteral("TDAppleHomeGetURL"), JSONValue(QStringLiteral("https://example.com/home")) } } });
    pane = loadPane(with);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(shown(pane, "homeSection"));
    EXPECT_EQ(WindowHarness::find(WindowHarness::find(pane, "homePill"), "label")->property("text"), "Off");
    // Not paired: the switch stays put.
    QQuickItem* home = WindowHarness::find(pane, "switch.Apple Home");
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->isEnabled());
}
