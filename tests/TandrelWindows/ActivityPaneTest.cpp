/*
 * Drives the activity pane's QML in a test window, with entries put into the harness's log or read
 * from a prepared file. Items are found by name, and what they show, where they sit and whether
 * they are enabled is compared with the log's state. Because the list builds and places its rows
 * as the event loop runs, checks on scrolling and on the confirmation come after a wait. The
 * midnight test replaces the clock of the pane's own model, while the others leave it alone.
 */
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Panes/ActivityPaneModel.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QQuickTextDocument>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// A pane that fails to load is reported here with the QML errors, but the null is still returned,
// since EXPECT doesn't end the test. Callers need their own ASSERT before they use the result.
QQuickItem* loadPane(WindowHarness& harness, int width = 800, int height = 600)
{
    QQuickItem* pane = harness.load(QStringLiteral("ActivityPane { width: %1; height: %2 }").arg(width).arg(height), width, height);
    EXPECT_NE(pane, nullptr) << qPrintable(harness.errors());
    return pane;
}

// The model the pane made for itself.
ActivityPaneModel* modelOf(QQuickItem* pane)
{
    // The cast gives null when the property holds no ActivityPaneModel.
    return qobject_cast<ActivityPaneModel*>(pane->property("model").value<QObject*>());
}

} // namespace

TEST(ActivityPane, ALongTextWrapsCanBeSelectedAndThePillStaysAtTheTrailingEdge)
{
    WindowHarness harness;
    const QString longText = QStringLiteral("Ran the shortcut “Morning” with a note that goes on ").repeated(6);
    harness.model().log().add(ActivityLog::Kind::action, QStringLiteral("Short"));
    harness.model().log().add(ActivityLog::Kind::failed, longText);
    QQuickItem* pane = loadPane(harness);
    ASSERT_NE(pane, nullptr);

    const auto rows = WindowHarness::findAll(pane, "activityRow");
    ASSERT_EQ(rows.size(), 2u);
    // The newest entry is on top, so the long text, added second, is row 0.
    QQuickItem* longRow = rows[0];
    QQuickItem* shortRow = rows[1];
    QQuickItem* text = WindowHarness::find(longRow, "entryText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text"), longText);
    EXPECT_GT(text->property("lineCount").toInt(), 1);
    EXPECT_GT(longRow->height(), shortRow->height());
    // The text stays clear of the pill.
    QQuickItem* pill = WindowHarness::find(longRow, "statusPill");
    // The text's right edge is compared with the pill's left edge. Both are mapped to the pane
    // first, as an item's own coordinates say nothing about its neighbours.
    EXPECT_LE(text->mapToItem(pane, QPointF(text->width(), 0)).x(), pill->mapToItem(pane, QPointF()).x());

    // Both pills end at the same trailing edge, whatever the text's length.
    QQuickItem* shortPill = WindowHarness::find(shortRow, "statusPill");
    EXPECT_EQ(pill->mapToItem(pane, QPointF(pill->width(), 0)).x(), shortPill->mapToItem(pane, QPointF(shortPill->width(), 0)).x());
    EXPECT_EQ(WindowHarness::find(pill, "label")->property("text"), "Failed");

    // A drag across the text selects it.
    EXPECT_TRUE(text->property("selectByMouse").toBool());
    EXPECT_TRUE(text->property("readOnly").toBool());
    // selectAll stands in for the drag; the selected text must be the whole entry, including the
    // lines it wrapped onto.
    QMetaObject::invokeMethod(text, "selectAll");
    EXPECT_EQ(text->property("selectedText"), longText);
}

TEST(ActivityPane, DaysAreSectionsAndTheListBuildsOnlyTheRowsOnScreen)
{
    // A minute apart back from noon: the first 720 are today's.
    const QDateTime noon(QDate::currentDate(), QTime(12, 0));
    WindowHarness harness({ .activity = WindowHarness::activityFile(ActivityLog::entryLimit, noon) });
    ASSERT_EQ(harness.model().log().entries().size(), size_t(ActivityLog::entryLimit));
    QQuickItem* pane = loadPane(harness);
    ASSERT_NE(pane, nullptr);
    const auto titles = WindowHarness::findAll(pane, "dayTitle");
    // One header is expected although the log reaches back past today: sections further down are
    // not built until they are scrolled to.
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles.front()->property("text"), "TODAY");
    const size_t built = WindowHarness::findAll(pane, "activityRow").size();
    EXPECT_GT(built, 0u);
    // A loose bound: enough for the rows of a 600 high pane and some beyond its edges, yet far
    // below the log's size, so a list that built its whole model would fail.
    EXPECT_LT(built, 40u);
}

TEST(ActivityPane, ClearAsksFirstAndIsDisabledOnlyForAnEmptyLog)
{
    WindowHarness harness;
    QQuickItem* pane = loadPane(harness);
    ASSERT_NE(pane, nullptr);
    // Looked up once and used to the end, so the button has to remain the same item through the
    // filter change and the clearing.
    QQuickItem* clear = WindowHarness::find(pane, "clearLog");
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_TRUE(WindowHarness::find(pane, "activityEmpty")->isVisible());
    EXPECT_EQ(WindowHarness::find(pane, "emptyTitle")->property("text"), "No activity yet");
    EXPECT_FALSE(WindowHarness::find(pane, "showAll")->isVisible());

    harness.model().log().add(ActivityLog::Kind::failed, QStringLiteral("Couldn't run it"));
    // The one entry is a failure, so this filter empties the list but not the log, and the clear
    // button must go by the log.
    WindowHarness::click(WindowHarness::find(pane, "filter.Decisions"));
    EXPECT_EQ(WindowHarness::find(pane, "emptyLine")->property("text"), QStringLiteral("Nothing in this list matches “Decisions”."));
    EXPECT_TRUE(clear->isEnabled());
    WindowHarness::click(WindowHarness::find(pane, "showAll"));
    EXPECT_EQ(WindowHarness::findAll(pane, "activityRow").size(), 1u);

    WindowHarness::click(clear);
    // Searched for from the window, as the confirmation need not sit inside the pane's item.
    QQuickItem* confirmation = WindowHarness::find(pane->window(), "confirmationTitle");
    ASSERT_TRUE(confirmation && WindowHarness::waitFor([&] { return confirmation->isVisible(); }));
    EXPECT_EQ(confirmation->property("text"), "Clear this Mac's activity log?");
    EXPECT_EQ(WindowHarness::find(pane->window(), "confirmationMessage")->property("text"),
        "This removes the list on this Mac only. Tandrel keeps its own record on the server.");
    WindowHarness::click(WindowHarness::find(pane->window(), "cancelClear"));
    // The item is kept rather than looked up again, so cancelling has to hide the confirmation,
    // not destroy it; the second round waits on the same pointer.
    EXPECT_TRUE(WindowHarness::waitFor([&] { return !confirmation->isVisible(); }));
    EXPECT_EQ(harness.model().log().entries().size(), 1u);

    WindowHarness::click(clear);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return confirmation->isVisible(); }));
    WindowHarness::click(WindowHarness::find(pane->window(), "confirmClear"));
    EXPECT_TRUE(harness.model().log().entries().empty());
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_TRUE(WindowHarness::find(pane, "activityEmpty")->isVisible());
}

TEST(ActivityPane, ANewRowArrivesAboveWithoutMovingTheRowsOnScreen)
{
    const QDateTime noon(QDate::currentDate(), QTime(12, 0));
    WindowHarness harness({ .activity = WindowHarness::activityFile(200, noon) });
    QQuickItem* pane = loadPane(harness);
    ASSERT_NE(pane, nullptr);
    QQuickItem* list = WindowHarness::find(pane, "activityList");
    ASSERT_NE(list, nullptr);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 40), Q_ARG(int, 1)); // ListView.Beginning
    // Gives the list time to build and place the rows at its new position. The view has to be away
    // from the top, so that a row arriving at index 0 lands off screen.
    WindowHarness::wait(50);
    const qreal top = list->mapToItem(pane, QPointF()).y();
    // Finds the topmost row that shows at least in part. The list may hold built rows above its
    // upper edge, so a row counts when its bottom is below that edge. With the edge at 100, a row
    // from 20 to 80 is passed over and one from 70 to 130 is taken.
    const auto firstOnScreen = [&]() -> QQuickItem* {
        QQuickItem* first = nullptr;
        for (QQuickItem* row : WindowHarness::findAll(list, "activityRow")) {
            const qreal y = row->mapToItem(pane, QPointF()).y();
            if (y + row->height() > top && (!first || y < first->mapToItem(pane, QPointF()).y()))
                first = row;
        }
        return first;
    };
    QQuickItem* first = firstOnScreen();
    ASSERT_NE(first, nullptr);
    const QString id = first->property("entryId").toString();
    const qreal y = first->mapToItem(pane, QPointF()).y();
    // Marks the row items that exist now with a property of the test's own. An item built later
    // lacks it, which tells a list that kept its rows from one that made them again.
    for (QQuickItem* row : WindowHarness::findAll(list, "activityRow"))
        row->setProperty("madeBefore", true);
    int resets = 0;
    QObject::connect(modelOf(pane)->rows(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    harness.model().log().add(ActivityLog::Kind::action, QStringLiteral("Arrived above"));
    WindowHarness::wait(50);
    QQuickItem* still = firstOnScreen();
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->property("entryId").toString(), id);
    // The same entry at the same height means the view followed its content when the row went in
    // above.
    EXPECT_EQ(still->mapToItem(pane, QPointF()).y(), y);
    EXPECT_EQ(resets, 0);
    int made = 0;
    for (QQuickItem* row : WindowHarness::findAll(list, "activityRow"))
        made += row->property("madeBefore").isValid() ? 0 : 1;
    // At most the new entry's own row may be built; a reset would have made the rows on screen
    // anew.
    EXPECT_LE(made, 1);

    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    WindowHarness::wait(50);
    QQuickItem* newest = firstOnScreen();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(WindowHarness::find(newest, "entryText")->property("text"), "Arrived above");
}

TEST(ActivityPane, AtMidnightTheDayHeadersMoveOn)
{
    // Declared before the harness because the pane's model holds a clock that refers to it, and so
    // it has to outlive the pane.
    QDateTime now(QDate(2026, 11, 26), QTime(23, 59, 59, 800), QTimeZone::utc());
    const QDateTime noon(QDate(2026, 11, 26), QTime(12, 0), QTimeZone::utc());
    WindowHarness harness({ .activity = WindowHarness::activityFile(3, noon) });
    QQuickItem* pane = loadPane(harness);
    ASSERT_NE(pane, nullptr);
    // Until here the pane goes by its own clock, so the header depends on the real date. The new
    // calendar makes it the 26th, 200 ms before midnight.
    modelOf(pane)->setCalendar(LocaleDates(QLocale(QStringLiteral("en_US")), QTimeZone::utc()), [&now] { return now; });
    // Gives an empty string unless exactly one header is built. The three entries lie within
    // minutes of noon on one day, so one is expected.
    const auto heading = [&] {
        const auto titles = WindowHarness::findAll(pane, "dayTitle");
        return titles.size() == 1 ? titles.front()->property("text").toString() : QString();
    };
    EXPECT_TRUE(WindowHarness::waitFor([&] { return heading() == "TODAY"; })) << heading().toStdString();

    now = QDateTime(QDate(2026, 11, 27), QTime(0, 0, 0, 200), QTimeZone::utc());
    EXPECT_TRUE(WindowHarness::waitFor([&] { return heading() == "YESTERDAY"; })) << heading().toStdString();
}
