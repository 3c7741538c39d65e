/*
 * Opens the main window through the harness and checks what a person meets in it, from the setup
 * page and navigation to colours, dragging and keys. A pane is reached either by clicking an item
 * found by its object name or through navigationOf, which calls the window's own model and skips
 * the pointer. The stored onboarding.done decides between the setup page and the panes, so a test
 * of the panes sets it to true. Content follows through the event loop, hence the waits before
 * many checks. Appearance, palette and environment variable belong to the whole process, so a test
 * that changes them puts them back.
 */
#include "Tandrel/Windows/MainWindowModel.h"
#include "TandrelDesign/Appearance.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlContext>
#include <QQmlProperty>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Reads the model from the window's navigation property. The result is null if the property is
// missing or holds another type, and callers use it unchecked, so pass only a main window. A
// reopened window has to be asked again for its model.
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
    // The names must have no item at all here, which is stricter than being hidden: the segment
    // picker of a finished setup exists even while it is invisible.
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
    // Waiting for the sidebar first means the checks below see the window after it has switched
    // from the setup page.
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
    // Counted after opening, because opening may bring the app forward more than once; from here
    // only growth matters.
    const int first = harness.activations();
    EXPECT_GE(first, 1);
    // Hides and shows the window directly, without the harness's open, so the new activation must
    // come from the show itself.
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
    // The picker item exists on the overview too, but stays hidden because that pane has no
    // segments.
    EXPECT_FALSE(WindowHarness::find(window, "segmentPicker")->isVisible());

    // Each pane loads once the event loop gets to it: wait for what the step shows, not for a time.
    const auto shows = [&](const char* name) { return WindowHarness::waitFor([&] { return WindowHarness::find(window, name) != nullptr; }, 30000); };
    WindowHarness::click(WindowHarness::find(window, "pane.capabilities"));
    ASSERT_TRUE(shows("AppsPane"));
    EXPECT_TRUE(WindowHarness::find(window, "segmentPicker")->isVisible());
    QQuickItem* apps = WindowHarness::find(window, "AppsPane");
    apps->setProperty("marked", true);
    // Renaming the item also keeps the later search for AppsPane from finding this one: it
    // succeeds only with a newly made pane, and AppsPane.seen would turn up if the old one were
    // still there.
    apps->setObjectName("AppsPane.seen"); // a view state the pane would lose

    WindowHarness::click(WindowHarness::find(window, "segment.files"));
    EXPECT_TRUE(shows("FilesPane"));
    WindowHarness::click(WindowHarness::find(window, "segment.apps"));
    EXPECT_TRUE(shows("AppsPane"));
    EXPECT_EQ(WindowHarness::find(window, "AppsPane.seen"), nullptr);

    // The overview's navigation reaches a segment of another pane.
    navigationOf(window)->go(PaneMap::Destination::orders);
    EXPECT_TRUE(shows("StandingOrdersPane"));
    WindowHarness::click(WindowHarness::find(window, "pane.activity"));
    EXPECT_TRUE(shows("ActivityPane"));
    EXPECT_FALSE(WindowHarness::find(window, "segmentPicker")->isVisible());
}

TEST(MainWindow, TheChosenSegmentStandsOutInBothAppearances)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    // Makes files the chosen segment and leaves apps, in the same picker, as the one to compare it
    // with.
    navigationOf(window)->go(PaneMap::Destination::files);
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Appearance::instance()->setDark(dark);
        WindowHarness::wait(0);
        // Beside the label, inside each segment's capsule.
        const auto fill = [](QQuickItem* segment) { return QColor(WindowHarness::pixel(segment, QPointF(5, segment->height() / 2))); };
        const QColor chosen = fill(WindowHarness::find(window, "segment.files"));
        const QColor other = fill(WindowHarness::find(window, "segment.apps"));
        // Lightness runs from 0 to 255, so 80 is nearly a third of the range. The absolute value
        // accepts a chosen segment that is lighter than its neighbour or darker.
        EXPECT_GT(std::abs(chosen.lightness() - other.lightness()), 80) << chosen.name().toStdString() << " " << other.name().toStdString();
    }
    // The instance outlives this test, and the palette test below expects a light window to start
    // with.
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
        // Holds at whatever depth the item sits inside the header, so it may be wrapped in further
        // items.
        EXPECT_TRUE(header->isAncestorOf(item)) << name;
    }
    // No second row of the pane's own under the header: the pane starts with its title.
    QQuickItem* empty = WindowHarness::find(window, "activityEmpty");
    // Maps the item's own top left corner into the pane's coordinates; 0 means nothing takes up
    // height above it.
    EXPECT_EQ(empty->mapToItem(WindowHarness::find(window, "ActivityPane"), QPointF()).y(), 0);
}

TEST(MainWindow, ClosedAndOpenedAgainItShowsTheOverview)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    // Leaves the overview first; otherwise finding it after reopening would prove nothing.
    navigationOf(window)->go(PaneMap::Destination::files);
    window->close();
    // Until the router has let go of the closed window, opening main could hand back that same
    // window with files still selected.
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
    // The spaces on both sides must be gone in the accessible name and in the visible label.
    harness.defaults().setValue("td.capture.deviceName", QStringLiteral("  Studio  "));
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    QQuickItem* chip = WindowHarness::find(window, "deviceChip");
    ASSERT_NE(chip, nullptr);
    // Qt owns the returned interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(chip);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Studio, connection settings");
    EXPECT_EQ(WindowHarness::find(chip, "deviceName")->property("text"), "Studio");

    WindowHarness::click(chip);
    EXPECT_EQ(harness.defaults().stringValue("settings.tab"), QStringLiteral("connection"));
    EXPECT_NE(harness.router().window("settings"), nullptr);

    // The click on the chip left connection stored, so general can only come from this button.
    WindowHarness::click(WindowHarness::find(window, "settingsButton"));
    EXPECT_EQ(harness.defaults().stringValue("settings.tab"), QStringLiteral("general"));
}

TEST(MainWindow, AFreeCornerShowsTheBareAmbientBackground)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    // Loaded at the size the window opens with, 940 by 660, so that one point means the same place
    // in both.
    QQuickItem* bare = harness.load("TandrelAmbientBackground { width: 940; height: 660 }", 940, 660);
    ASSERT_NE(bare, nullptr) << qPrintable(harness.errors());

    // The first point lies 4 pixels in from the right and bottom edges, the second 20 above the
    // bottom. The colours must match exactly, so even a faint layer over the background would
    // fail.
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
    // The tab is checked twice, as the stored value and as the open window's own property, since
    // the window could miss what was stored.
    EXPECT_EQ(harness.router().window("settings")->property("tab").toString(), "connection");
}

// The desktop switching between light and dark changes the application palette: a shown window
// takes the other colours at once, unless TANDREL_APPEARANCE fixes the appearance, as it does for
// every window test.
TEST(Appearance, APaletteChangeRecoloursAShownWindowUnlessTheAppearanceIsFixed)
{
    // Setup is not done here, so the window shows finishHeading, whose colour is followed below.
    WindowHarness harness;
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    QQuickItem* heading = WindowHarness::find(window, "finishHeading");
    ASSERT_NE(heading, nullptr);
    const QPointF corner(6, 6);
    // Reduces a pixel near the corner to a grey value from 0 for black to 255 for white, so the
    // test needs only a light and a dark range and no exact colour.
    const auto background = [&] { return qGray(WindowHarness::pixel(window->contentItem(), corner)); };
    // The mask drops the alpha byte, which rgb() sets to 0xFF, so the result compares with a plain
    // six-digit colour.
    const auto text = [&] { return heading->property("color").value<QColor>().rgb() & 0xFFFFFF; };
    ASSERT_GT(background(), 200);
    ASSERT_EQ(text(), 0x1E222Au);

    const QPalette before = QGuiApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    const QByteArray fixed = qgetenv("TANDREL_APPEARANCE");
    // The first half means something only while the variable fixes the light appearance; the same
    // value is put back at the end.
    ASSERT_EQ(fixed, "light");
    QGuiApplication::setPalette(dark);
    // Nothing is expected to change, so there is no condition to poll for; the fixed time gives a
    // wrong change the chance to show.
    WindowHarness::wait(100);
    EXPECT_EQ(text(), 0x1E222Au) << "a fixed appearance ignores the palette";
    EXPECT_GT(background(), 200);
    // Restored before the variable is removed, so that setting the dark palette again is a real
    // change.
    QGuiApplication::setPalette(before);

    // From here on the checks are EXPECT, which do not leave the test, so the palette and the
    // variable are put back even when one fails.
    qunsetenv("TANDREL_APPEARANCE");
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(WindowHarness::waitFor([&] { return background() < 80; })) << background();
    // The palette's own text colour is 0xEEEEEE, yet the heading turns 0xFBFAF7: the palette picks
    // light or dark, and the colour itself is not taken from it.
    EXPECT_EQ(text(), 0xFBFAF7u);
    QGuiApplication::setPalette(before);
    EXPECT_TRUE(WindowHarness::waitFor([&] { return background() > 200; })) << background();
    EXPECT_EQ(text(), 0x1E222Au);
    qputenv("TANDREL_APPEARANCE", fixed);
}

// The person drags the sidebar's edge: the sidebar follows between 210 and 280 and stops at each
// bound, the detail beside it.
TEST(MainWindow, TheSidebarDragsBetweenItsBoundsAndStopsThere)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    QQuickItem* sidebar = WindowHarness::find(window, "sidebar");
    QQuickItem* detail = WindowHarness::find(window, "detail");
    ASSERT_NE(sidebar, nullptr);
    ASSERT_EQ(sidebar->width(), 232);
    const int y = window->height() / 2;
    // Presses, moves in eight steps and releases, as a hand would, instead of jumping. From 229 to
    // 257 the first step lands on 229 + 28 / 8 = 232 in whole numbers, and the eighth exactly on
    // 257.
    const auto drag = [&](int fromX, int toX) {
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(fromX, y));
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(window, QPoint(fromX + (toX - fromX) * step / 8, y));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(toX, y));
        WindowHarness::wait(0);
    };
    // The field to is the edge the pointer asks for and width the one expected. Order matters,
    // because each drag starts from the width the one before it left.
    const struct {
        const char* name;
        int to;
        qreal width;
    } moves[] = {
        { "a little wider", 260, 260 },
        { "past the widest", 400, 280 },
        { "a little narrower", 240, 240 },
        { "past the narrowest", 100, 210 },
    };
    for (const auto& move : moves) {
        // Grips the edge 3 pixels inside the sidebar and lets go 3 pixels short of the target, so
        // the two offsets cancel out: at width 232, going from 229 to 257 adds 28 and gives 260.
        drag(int(sidebar->width()) - 3, move.to - 3);
        EXPECT_EQ(sidebar->width(), move.width) << move.name;
        // The detail's left edge in window coordinates equals the sidebar's width, so no gap or
        // overlap is left between them.
        EXPECT_EQ(detail->mapToScene(QPointF(0, 0)).x(), move.width) << move.name;
    }
}

// The picker's tooltip names its pane once the pointer rests on it.
TEST(MainWindow, TheSegmentPickersTooltipNamesItsPane)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    // Picks a pane with segments, as the picker is hidden on one without.
    navigationOf(window)->go(PaneMap::Destination::apps);
    WindowHarness::wait(0);
    QQuickItem* picker = WindowHarness::find(window, "segmentPicker");
    ASSERT_TRUE(picker && picker->isVisible());
    // ToolTip is an attached type, so the property name can be resolved only with the context that
    // knows the picker's imports.
    QQmlProperty shown(picker, "ToolTip.visible", qmlContext(picker));
    QQmlProperty text(picker, "ToolTip.text", qmlContext(picker));
    // An unresolved property would also read as false, and the check below would pass for the
    // wrong reason.
    ASSERT_TRUE(shown.isValid());
    EXPECT_FALSE(shown.read().toBool());
    // Moves the pointer to the picker's centre, turned from the item's coordinates into the
    // window's.
    QTest::mouseMove(window, picker->mapToScene(QPointF(picker->width() / 2, picker->height() / 2)).toPoint());
    EXPECT_TRUE(WindowHarness::waitFor([&] { return shown.read().toBool(); }));
    EXPECT_EQ(text.read().toString(), "What it can use");
}

// The window's title is the shown pane's navigation title and subtitle; before setup, the app's name.
TEST(MainWindow, ItsTitleIsTheShownPanesNavigationTitle)
{
    WindowHarness harness;
    harness.defaults().setValue("td.capture.deviceName", "Studio");
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    EXPECT_EQ(window->title(), "Tandrel");
    // Set while the window is open, so the title has to leave the app's name without a reopening.
    harness.defaults().setValue("onboarding.done", true);
    const struct {
        PaneMap::Destination destination;
        const char* title;
    } panes[] = {
        { PaneMap::Destination::overview, "Overview — Studio" },
        { PaneMap::Destination::activity, "Activity — Kept on this Mac only" },
        { PaneMap::Destination::apps, "Apps and Safari — Read and work in your apps and Safari" },
        { PaneMap::Destination::files, "Files — Only inside the folders you pick" },
        // Unpaired, the pane shows the way to connect; its title is the same in every state.
        { PaneMap::Destination::agentControl, "AI agent control — For every device on your account" },
    };
    // The first round goes to the pane a new window already shows, so there the title changes
    // because of the flag and not the move.
    for (const auto& pane : panes) {
        navigationOf(window)->go(pane.destination);
        EXPECT_TRUE(WindowHarness::waitFor([&] { return window->title() == QString::fromUtf8(pane.title); }))
            << qPrintable(window->title());
    }
}

// A pane taller than the window shows its scroll bar and scrolls by the keys its controls leave.
TEST(MainWindow, APaneScrollsWithItsScrollBarAndTheKeys)
{
    WindowHarness harness;
    harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* window = harness.open("main");
    ASSERT_NE(window, nullptr) << qPrintable(harness.errors());
    // Shrinks the window to its minimum size, so that the pane's content is sure to need
    // scrolling.
    window->resize(860, 560);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return window->height() == 560; }));
    navigationOf(window)->go(PaneMap::Destination::appleApps);
    WindowHarness::wait(0);
    QQuickItem* pane = WindowHarness::find(window, "AppleAppsPane");
    ASSERT_NE(pane, nullptr);
    QQuickItem* scroller = WindowHarness::find(pane, "paneScroller");
    ASSERT_NE(scroller, nullptr);
    const auto at = [&] { return scroller->property("contentY").toReal(); };
    // The largest contentY: content of 900 in a view of 500 can scroll by 400.
    const auto bottom = [&] { return scroller->property("contentHeight").toReal() - scroller->height(); };
    // A page keeps one line of 40 from the page before: a view of 500 moves by 460.
    const auto page = [&] { return scroller->height() - 40; };
    // Leaves room for the single line steps below, which would otherwise be cut short at an end.
    ASSERT_GT(bottom(), 100) << "the pane is taller than the window";
    QQuickItem* bar = WindowHarness::find(pane, "paneScrollBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // Key events need an active window and an item with focus, so both are settled before the
    // first key.
    window->requestActivate();
    ASSERT_TRUE(WindowHarness::waitFor([&] { return scroller->hasActiveFocus(); })) << "the keys reach the pane";

    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(at(), 40);
    QTest::keyClick(window, Qt::Key_PageDown);
    // Starts from the 40 already scrolled. In a view of 500 the target is 40 + 460 = 500, but with
    // content of 900 the end at 400 comes first.
    const qreal paged = std::min(bottom(), 40 + page());
    EXPECT_EQ(at(), paged) << "a page less one line further, or the end";
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(at(), paged - 40);
    QTest::keyClick(window, Qt::Key_End);
    EXPECT_EQ(at(), bottom());
    QTest::keyClick(window, Qt::Key_PageDown);
    EXPECT_EQ(at(), bottom()) << "it stops at the end";
    QTest::keyClick(window, Qt::Key_Home);
    EXPECT_EQ(at(), 0);
}
