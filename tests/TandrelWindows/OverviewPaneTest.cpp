/*
 * Loads the overview's QML into a window and checks what it shows and where clicks lead. The
 * loaded pane has a navigation function that notes its destinations in a property, which the tests
 * read and empty after a click. Connecting takes another way, through the stored settings tab and
 * the window router. Log entries are added through the harness's model and have to appear in the
 * pane.
 */
#include "Tandrel/Activity/ActivityLog.h"
#include "support/WindowHarness/WindowHarness.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The overview with a navigation that writes down where it was sent.
QQuickItem* loadPane(WindowHarness& harness)
{
    // Each destination is appended with a space instead of replacing the last, so a click that
    // navigates twice reads as "apps apps" and fails the comparison.
    QQuickItem* pane = harness.load(R"(
        OverviewPane {
            property string went
            width: 900; height: 900
            go: destination => { went += destination + " " }
        })", 900, 900);
    // A failed load is reported here with the QML errors. The null pointer is still returned, so
    // callers have to stop on it themselves.
    EXPECT_NE(pane, nullptr) << qPrintable(harness.errors());
    return pane;
}

QString went(QQuickItem* pane)
{
    const QString text = pane->property("went").toString().trimmed();
    // Emptying the record makes the next read cover just the clicks since this one.
    pane->setProperty("went", QString());
    return text;
}

} // namespace

TEST(OverviewPane, UnpairedItSaysSoAndOffersConnect)
{
    WindowHarness harness;
    QQuickItem* pane = loadPane(harness);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(WindowHarness::find(pane, "statusWord")->property("text"), "Not connected");
    EXPECT_EQ(WindowHarness::find(pane, "statusLine")->property("text"), "Your AI agent can't reach this Mac yet.");
    QQuickItem* connect = WindowHarness::find(pane, "connect");
    // The click needs a real and visible target, so the test stops here when there is none.
    ASSERT_TRUE(connect && connect->isVisible());
    WindowHarness::click(connect);
    // The click has two effects: the tab to show is stored, and the settings window is opened
    // through the router.
    EXPECT_EQ(harness.defaults().stringValue("settings.tab"), "connection");
    EXPECT_NE(harness.router().window("settings"), nullptr);
}

TEST(OverviewPane, TilesShowTheirGlyphsAndTakeThePersonWhereTheyBelong)
{
    WindowHarness harness;
    QQuickItem* pane = loadPane(harness);
    ASSERT_NE(pane, nullptr);
    const struct {
        const char* title;
        const char* destination;
    } rows[] = {
        { "Apps and Safari", "apps" },
        { "Messages", "appleApps" },
        { "Reminders", "appleApps" },
        { "Photos", "appleApps" },
        { "Passwords", "appleApps" },
    };
    for (const auto& row : rows) {
        // A tile's object name is built from its title, as in "tile.Photos", so a changed title
        // breaks the lookup too.
        QQuickItem* tile = WindowHarness::find(pane, QStringLiteral("tile.") + row.title);
        ASSERT_NE(tile, nullptr) << row.title;
        // No Apple app is installed here.
        EXPECT_TRUE(WindowHarness::find(tile, "glyph")->isVisible()) << row.title;
        EXPECT_FALSE(WindowHarness::find(tile, "appIcon")->isVisible()) << row.title;
        // The click lands on the title and not on the tile's switch, because the text is what
        // navigates.
        WindowHarness::click(WindowHarness::find(tile, "title"));
        EXPECT_EQ(went(pane), row.destination) << row.title;
    }
    // Columns of at least 230: three across 816 points.
    EXPECT_EQ(WindowHarness::find(pane, "tileGrid")->property("columns"), 3);
    // The loop's last read emptied the record, so the destination below can come from this click
    // alone.
    WindowHarness::click(WindowHarness::find(pane, "allSwitches"));
    EXPECT_EQ(went(pane), "appleApps");
}

TEST(OverviewPane, RecentShowsTheEightNewestWithRulesBetweenAndShowAll)
{
    WindowHarness harness;
    QQuickItem* pane = loadPane(harness);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(WindowHarness::find(pane, "recentEmpty")->isVisible());
    EXPECT_EQ(WindowHarness::find(pane, "recentEmpty")->property("text"), "What your AI agent does on this Mac shows up here.");
    // With an empty log there is nothing further to show, so the link is hidden and the hint
    // stands in the list's place.
    EXPECT_FALSE(WindowHarness::find(pane, "showAll")->isVisible());

    for (int i = 1; i <= 12; ++i)
        harness.model().log().add(ActivityLog::Kind::action, QString::number(i));
    // Lets pending events run, so the items for the new rows exist before they are counted.
    WindowHarness::wait(0);
    EXPECT_EQ(WindowHarness::findAll(pane, "recentEntry").size(), 8u);
    // Rules lie between entries, so eight entries have seven and none follows the last.
    EXPECT_EQ(WindowHarness::findAll(pane, "recentRule").size(), 7u);
    EXPECT_FALSE(WindowHarness::find(pane, "recentEmpty")->isVisible());
    WindowHarness::click(WindowHarness::find(pane, "showAll"));
    EXPECT_EQ(went(pane), "activity");
}
