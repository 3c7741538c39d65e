#include "Tandrel/Windows/MainWindowModel.h"
#include "TandrelDesign/Appearance.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tandrel;
using namespace tandrel::test;

namespace {

MainWindowModel* navigationOf(QQuickWindow* window)
{
    return window->property("navigation").value<MainWindowModel*>();
}

} // namespace

TEST(MainWindow, OpensAtItsSizeWithItsMinimumAndTheAppsName)
{
    WindowHarness harness;
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    EXPECT_EQ(window->title(), "Tandrel");
    EXPECT_EQ(window->size(), QSize(940, 660));
    EXPECT_EQ(window->minimumSize(), QSize(860, 560));
    // Opening it again raises the one window.
    EXPECT_EQ(harness.open("main"), window);
}

TEST(MainWindow, UntilSetupIsDoneShowsOnlyTheWayBackToIt)
{
    WindowHarness harness;
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    for (const char* absent : { "sidebar", "settingsButton", "segmentPicker", "deviceChip" })
        EXPECT_EQ(WindowHarness::find(window, absent), nullptr) << absent;
    ASSERT_NE(WindowHarness::find(window, "finishHeading"), nullptr);
    EXPECT_EQ(WindowHarness::find(window, "finishHeading")->property("text"), "Finish setting up");
    EXPECT_EQ(WindowHarness::find(window, "finishLine")->property("text"),
        "Connect this Mac to your AI agent and choose what it may use.");

    QQuickItem* button = WindowHarness::find(window, "continueSetup");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("text"), "Continue Setup");
    WindowHarness::click(button);
    EXPECT_NE(harness.router().window("welcome"), nullptr);

    // The open window follows the flag at once.
    harness.defaults().setValue("onboarding.done", true);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return WindowHarness::find(window, "sidebar") != nullptr; }));
    EXPECT_EQ(WindowHarness::find(window, "finishHeading"), nullptr);
    EXPECT_NE(WindowHarness::find(window, "settingsButton"), nullptr);
    EXPECT_EQ(WindowHarness::find(window, "sidebar")->width(), 232);
}

TEST(MainWindow, EachShowBringsTheAppForward)
{
    WindowHarness harness;
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    const int first = harness.activations();
    EXPECT_GE(first, 1);
    window->hide();
    window->show();
    WindowHarness::wait(0);
    EXPECT_GT(harness.activations(), first);
}

TEST(MainWindow, TheSidebarAndPickerNavigateAndASegmentComesBackAfresh)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    EXPECT_NE(WindowHarness::find(window, "OverviewPane"), nullptr);
    EXPECT_FALSE(WindowHarness::find(window, "segmentPicker")->isVisible());

    WindowHarness::click(WindowHarness::find(window, "pane.capabilities"));
    EXPECT_TRUE(WindowHarness::find(window, "segmentPicker")->isVisible());
    QQuickItem* apps = WindowHarness::find(window, "AppsPane");
    ASSERT_NE(apps, nullptr);
    apps->setProperty("marked", true);
    apps->setObjectName("AppsPane.seen"); // a view state the pane would lose

    WindowHarness::click(WindowHarness::find(window, "segment.files"));
    EXPECT_NE(WindowHarness::find(window, "FilesPane"), nullptr);
    WindowHarness::click(WindowHarness::find(window, "segment.apps"));
    EXPECT_NE(WindowHarness::find(window, "AppsPane"), nullptr);
    EXPECT_EQ(WindowHarness::find(window, "AppsPane.seen"), nullptr);

    // The overview's navigation reaches a segment of another pane.
    navigationOf(window)->go(PaneMap::Destination::orders);
    WindowHarness::wait(0);
    EXPECT_NE(WindowHarness::find(window, "StandingOrdersPane"), nullptr);
    WindowHarness::click(WindowHarness::find(window, "pane.activity"));
    EXPECT_NE(WindowHarness::find(window, "ActivityPane"), nullptr);
    EXPECT_FALSE(WindowHarness::find(window, "segmentPicker")->isVisible());
}

TEST(MainWindow, TheChosenSegmentStandsOutInBothAppearances)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    navigationOf(window)->go(PaneMap::Destination::files);
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::instance()->setDark(dark);
        WindowHarness::wait(0);
        // Beside the label, inside each segment's capsule.
        const auto fill = [](QQuickItem* segment) { return QColor(WindowHarness::pixel(segment, QPointF(5, segment->height() / 2))); };
        const QColor chosen = fill(WindowHarness::find(window, "segment.files"));
        const QColor other = fill(WindowHarness::find(window, "segment.apps"));
        EXPECT_GT(std::abs(chosen.lightness() - other.lightness()), 80) << chosen.name().toStdString() << " " << other.name().toStdString();
    }
    Appearance::instance()->setDark(false);
}

TEST(MainWindow, ActivitysFilterAndClearLogSitInTheHeaderRow)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    navigationOf(window)->go(PaneMap::Destination::activity);
    WindowHarness::wait(0);
    QQuickItem* header = WindowHarness::find(window, "headerRow");
    for (const char* name : { "filterPicker", "clearLog" }) {
        QQuickItem* item = WindowHarness::find(window, name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(header->isAncestorOf(item)) << name;
    }
    // No second row of the pane's own under the header: the pane starts with its title.
    QQuickItem* empty = WindowHarness::find(window, "activityEmpty");
    EXPECT_EQ(empty->mapToItem(WindowHarness::find(window, "ActivityPane"), QPointF()).y(), 0);
}

TEST(MainWindow, ClosedAndOpenedAgainItShowsTheOverview)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    navigationOf(window)->go(PaneMap::Destination::files);
    window->close();
    ASSERT_TRUE(WindowHarness::waitFor([&] { return harness.router().window("main") == nullptr; }));
    QQuickWindow* again = harness.open("main");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(navigationOf(again)->pane(), "overview");
    EXPECT_NE(WindowHarness::find(again, "OverviewPane"), nullptr);
}

TEST(MainWindow, TheDeviceChipNamesThisMacForAccessibilityAndOpensConnection)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    harness.defaults().setValue("td.capture.deviceName", QStringLiteral("  Studio  "));
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    QQuickItem* chip = WindowHarness::find(window, "deviceChip");
    ASSERT_NE(chip, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(chip);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Studio, connection settings");
    EXPECT_EQ(WindowHarness::find(chip, "deviceName")->property("text"), "Studio");

    WindowHarness::click(chip);
    EXPECT_EQ(harness.defaults().stringValue("settings.tab"), QStringLiteral("connection"));
    EXPECT_NE(harness.router().window("settings"), nullptr);

    WindowHarness::click(WindowHarness::find(window, "settingsButton"));
    EXPECT_EQ(harness.defaults().stringValue("settings.tab"), QStringLiteral("general"));
}

TEST(MainWindow, AFreeCornerShowsTheBareAmbientBackground)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    QQuickItem* bare = harness.load("TandrelAmbientBackground { width: 940; height: 660 }", 940, 660);
    ASSERT_NE(bare, nullptr) << qPrintable(harness.errors());

    for (const QPointF at : { QPointF(936, 656), QPointF(600, 640) }) {
        const QRgb expected = WindowHarness::pixel(bare, at);
        EXPECT_EQ(WindowHarness::pixel(window->contentItem(), at), expected) << at.x() << "," << at.y();
    }
}

TEST(NotConnectedView, SaysSoAndItsButtonOpensTheConnectionTab)
{
    WindowHarness harness;
    QQuickItem* view = harness.load("NotConnectedView { width: 600; height: 400 }", 600, 400);
    ASSERT_NE(view, nullptr) << qPrintable(harness.errors());
    EXPECT_EQ(WindowHarness::find(view, "notConnectedHeading")->property("text"), "This Mac isn't connected");
    QQuickItem* connect = WindowHarness::find(view, "connect");
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->property("text"), "Connect");
    WindowHarness::click(connect);
    EXPECT_EQ(harness.defaults().stringValue("settings.tab"), QStringLiteral("connection"));
    ASSERT_NE(harness.router().window("settings"), nullptr);
    EXPECT_EQ(harness.router().window("settings")->property("tab").toString(), "connection");
}
