/*
 * Checks the activity pane's model without a window: entries go into a real log on a clock the
 * test moves, and days, rows, titles and roles are read back from the model. One clock both stamps
 * the log's entries and tells the pane what today is, so moving `now` affects both. The pane shows
 * the log before a test body begins, so adds reach it as changes to a list already on show. Rows
 * changed one at a time are compared with those a second model builds from the whole log, and the
 * turn of the day is awaited on a running event loop.
 */
#include "Tandrel/Panes/ActivityPaneModel.h"

#include "Tandrel/Panes/ActivityRowLook.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

using Kind = ActivityLog::Kind;

// A log in a temporary folder whose entries are stamped by a clock the test sets, shown by the
// pane's model in UTC and en_US on the same clock.
struct ActivityPaneModelTest : testing::Test {
    // Locale and zone are fixed so that titles such as “Friday, November 20” and the borders
    // between days don't depend on the machine that runs the test.
    ActivityPaneModelTest()
    {
        pane.setCalendar(LocaleDates(QLocale(QStringLiteral("en_US")), QTimeZone::utc()), clock);
        pane.show(log, QStringLiteral("Tandrel"));
    }

    // Puts the clock at the wanted moment for the add and then back, so the log stamps the entry
    // there while `now` stays put for the checks that follow. Whatever reads the clock during the
    // add sees `at`. Moments may go backwards from one call to the next, which is how tests play a
    // clock that was set back.
    void addAt(const QDateTime& at, Kind kind, const QString& text)
    {
        const QDateTime kept = now;
        now = at;
        log.add(kind, text);
        now = kept;
    }

    // The year is fixed because the expected weekday names depend on it: November 20, 2026 is a
    // Friday.
    static QDateTime utc(int month, int day, int hour, int minute = 0)
    {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone::utc());
    }

    // Keeps the day's own order, so comparing the result checks the order as well as the content.
    QStringList texts(const ActivityPaneModel::Day& day) const
    {
        QStringList list;
        for (const ActivityLog::Entry& entry : day.entries)
            list << entry.text;
        return list;
    }

    // Reads through index() and data() as a view would, so the checks cover what the list on
    // screen is given.
    QString role(int row, ActivityListModel::Role role)
    {
        return pane.rows()->data(pane.rows()->index(row), role).toString();
    }

    // Each row as its day and text: what the list shows.
    static QStringList shown(ActivityListModel& rows)
    {
        QStringList list;
        for (const ActivityListModel::Row& row : rows.rows())
            list << row.day.toString(Qt::ISODate) + " " + row.entry.text;
        return list;
    }

    // The rows a pane that looks at the log afresh shows.
    QStringList afresh()
    {
        // The second model reads the whole log at once, which makes it the reference for rows that
        // were inserted and removed singly. It has to take over the pane's filter, or the two
        // lists would differ as soon as a test narrows the pane.
        ActivityPaneModel fresh;
        fresh.setCalendar(LocaleDates(QLocale(QStringLiteral("en_US")), QTimeZone::utc()), clock);
        fresh.setFilter(pane.filter());
        fresh.show(log, QStringLiteral("Tandrel"));
        return shown(*fresh.rows());
    }

    // The order of these members matters: the log needs the folder and the clock when it is built,
    // and the pane is shown the log. They are destroyed in reverse, so the pane goes before the
    // log it shows, and the log before its folder.
    QTemporaryDir folder;
    // Thursday, November 26.
    QDateTime now = utc(11, 26, 15, 30);
    // Reads the field at each call through `this`, so assigning `now` moves time for the log and
    // the pane together, but tells neither of them that it moved.
    ActivityLog::Clock clock = [this] { return now; };
    ActivityLog log { folder.path(), clock };
    ActivityPaneModel pane;
};

} // namespace

TEST_F(ActivityPaneModelTest, TodayYesterdayAndLastWeekAreThreeDaysNewestFirst)
{
    addAt(utc(11, 20, 9), Kind::action, "last week, early");
    addAt(utc(11, 20, 18), Kind::setting, "last week, late");
    addAt(utc(11, 25, 8), Kind::approved, "yesterday");
    addAt(utc(11, 26, 7, 5), Kind::failed, "today, early");
    addAt(utc(11, 26, 15), Kind::pairing, "today, late");

    const auto days = pane.days();
    ASSERT_EQ(days.size(), 3u);
    // A day is identified by its midnight in the calendar's zone: entries at 15:00 and 07:05 on
    // the 26th both belong to 00:00 of the 26th.
    EXPECT_EQ(days[0].id, utc(11, 26, 0));
    EXPECT_EQ(texts(days[0]), (QStringList { "today, late", "today, early" }));
    EXPECT_EQ(texts(days[1]), QStringList { "yesterday" });
    EXPECT_EQ(texts(days[2]), (QStringList { "last week, late", "last week, early" }));
    EXPECT_EQ(pane.dayTitle(days[0].id), "Today");
    EXPECT_EQ(pane.dayTitle(days[1].id), "Yesterday");
    EXPECT_EQ(pane.dayTitle(days[2].id), "Friday, November 20");

    // The list's rows follow the days, each under its day's section, with its time of day.
    ASSERT_EQ(pane.rows()->count(), 5);
    EXPECT_EQ(role(0, ActivityListModel::textRole), "today, late");
    // The expected text is formatted by QLocale as well, because the exact characters of the short
    // form can differ between Qt releases.
    EXPECT_EQ(role(0, ActivityListModel::timeRole), QLocale(QStringLiteral("en_US")).toString(QTime(15, 0), QLocale::ShortFormat));
    EXPECT_EQ(pane.sectionTitle(role(1, ActivityListModel::dayRole), pane.today()), "Today");
    EXPECT_EQ(pane.sectionTitle(role(2, ActivityListModel::dayRole), pane.today()), "Yesterday");
    EXPECT_EQ(pane.sectionTitle(role(4, ActivityListModel::dayRole), pane.today()), "Friday, November 20");
}

TEST_F(ActivityPaneModelTest, DaysFollowTheCalendarsZoneAndAnEntryOutOfOrderStillJoinsItsDay)
{
    // 02:00 UTC on the 26th is the evening of the 25th in New York.
    addAt(utc(11, 25, 20), Kind::action, "evening");
    addAt(utc(11, 26, 16), Kind::action, "afternoon");
    addAt(utc(11, 26, 2), Kind::action, "late evening"); // the clock went back
    // New York is five hours behind UTC in late November. The entries fall at 15:00 on the 25th,
    // 11:00 on the 26th and 21:00 on the 25th there, and the fixture's 15:30 is 10:30 on the 26th,
    // so today is still the 26th. The entry added last therefore joins yesterday, above the
    // earlier one.
    pane.setCalendar(LocaleDates(QLocale(QStringLiteral("en_US")), QTimeZone("America/New_York")), clock);

    const auto days = pane.days();
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(pane.dayTitle(days[0].id), "Today");
    EXPECT_EQ(texts(days[0]), QStringList { "afternoon" });
    EXPECT_EQ(pane.dayTitle(days[1].id), "Yesterday");
    EXPECT_EQ(texts(days[1]), (QStringList { "late evening", "evening" }));
    // QDateTime compares moments, so this is 05:00 UTC on the 25th; midnight in UTC would not
    // match.
    EXPECT_EQ(days[1].id, QDateTime(QDate(2026, 11, 25), QTime(0, 0), QTimeZone("America/New_York")));
}

TEST_F(ActivityPaneModelTest, EachFilterListsItsKinds)
{
    using Filter = ActivityPaneModel::Filter;
    struct Row {
        Filter filter;
        const char* title;
        // Listed in the order in which the kinds are added below, since the comparison goes by
        // order.
        std::vector<Kind> kinds;
    };
    const Row rows[] = {
        { Filter::all, "All", { Kind::action, Kind::approved, Kind::declined, Kind::failed, Kind::setting, Kind::pairing } },
        { Filter::decisions, "Decisions", { Kind::approved, Kind::declined } },
        { Filter::actions, "Actions", { Kind::action } },
        { Filter::settings, "Settings", { Kind::setting, Kind::pairing } },
        { Filter::problems, "Problems", { Kind::failed } },
    };
    for (Kind kind : { Kind::action, Kind::approved, Kind::declined, Kind::failed, Kind::setting, Kind::pairing })
        log.add(kind, ActivityLog::toWire(kind));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        EXPECT_EQ(ActivityPaneModel::filterFrom(row.title), row.filter);
        pane.setFilterTitle(row.title);
        EXPECT_EQ(pane.filter(), row.filter);
        QStringList listed;
        // Rows come newest first; prepending turns them back into the order of the adds.
        for (int i = 0; i < pane.rows()->count(); ++i)
            listed.prepend(role(i, ActivityListModel::kindRole));
        QStringList expected;
        for (Kind kind : row.kinds)
            expected << ActivityLog::toWire(kind);
        EXPECT_EQ(listed, expected);
    }
    EXPECT_EQ(pane.filterTitles(), (QStringList { "All", "Decisions", "Actions", "Settings", "Problems" }));
    // Titles match exactly: lower case, a missing letter, an empty string and a trailing space all
    // give no filter.
    for (const char* other : { "all", "Setting", "setting", "", "Decisions " })
        EXPECT_EQ(ActivityPaneModel::filterFrom(other), std::nullopt) << other;
    // An unknown title leaves the filter as it was, here at the last row of the loop.
    pane.setFilterTitle("Nothing");
    EXPECT_EQ(pane.filter(), Filter::problems);
}

TEST_F(ActivityPaneModelTest, TheEmptyStatesAndShowAll)
{
    EXPECT_TRUE(pane.isEmpty());
    EXPECT_EQ(pane.emptyTitle(), "No activity yet");
    EXPECT_EQ(pane.emptyLine(), "What your AI agent asks for on this Mac, and what you decide, shows up here.");
    EXPECT_FALSE(pane.offersShowAll());
    EXPECT_FALSE(pane.canClear());

    log.add(Kind::failed, "Couldn't run it");
    log.add(Kind::failed, "Couldn't run that either");
    // Two failures are no decisions, so the list is empty while the log is not. That difference
    // brings the other wording and the way back to all entries. Clearing stays on offer because it
    // goes by the log, not by what the filter lets through.
    pane.setFilter(ActivityPaneModel::Filter::decisions);
    EXPECT_TRUE(pane.isEmpty());
    EXPECT_EQ(pane.emptyTitle(), "Nothing here");
    EXPECT_EQ(pane.emptyLine(), QStringLiteral("Nothing in this list matches “Decisions”."));
    EXPECT_TRUE(pane.offersShowAll());
    EXPECT_TRUE(pane.canClear());

    pane.showAll();
    EXPECT_EQ(pane.filter(), ActivityPaneModel::Filter::all);
    EXPECT_EQ(pane.filterTitle(), "All");
    EXPECT_FALSE(pane.isEmpty());
    EXPECT_EQ(pane.rows()->count(), 2);
}

TEST_F(ActivityPaneModelTest, ClearEmptiesTheLogAtOnceAndCancelKeepsEveryEntry)
{
    EXPECT_EQ(pane.clearMessage(), "This removes the list on this Mac only. Tandrel keeps its own record on the server.");
    log.add(Kind::action, "Ran a shortcut");
    log.add(Kind::setting, "Reminders for your AI agent: on");

    // Lowering the flag without calling clear() is what Cancel amounts to.
    pane.setConfirmClear(true);
    pane.setConfirmClear(false);
    EXPECT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(pane.rows()->count(), 2);

    pane.setConfirmClear(true);
    // Log, rows, flag and file are checked with no event loop run in between, so clear() has to
    // finish all of it before it returns. The file is removed, not left behind empty.
    pane.clear();
    EXPECT_FALSE(pane.confirmClear());
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(pane.rows()->count(), 0);
    EXPECT_FALSE(pane.canClear());
    EXPECT_FALSE(QFile::exists(log.filePath()));
}

TEST_F(ActivityPaneModelTest, EachKindHasItsLook)
{
    struct Row {
        Kind kind;
        ActivityRowLook look;
    };
    const Row rows[] = {
        { Kind::action, { "bolt", "ok", "Done" } },
        { Kind::approved, { "checkmark.seal", "ok", "Approved" } },
        { Kind::declined, { "xmark", "neutral", "Declined" } },
        { Kind::failed, { "exclamationmark.triangle", "danger", "Failed" } },
        { Kind::setting, { "gearshape", "accent", "Setting" } },
        { Kind::pairing, { "link", "accent", "Connection" } },
    };
    for (const Row& row : rows) {
        // The clock stands still here, so the entries share one time; the latest add still goes to
        // row 0, the row read below.
        log.add(row.kind, "entry");
        SCOPED_TRACE(qPrintable(ActivityLog::toWire(row.kind)));
        EXPECT_EQ(role(0, ActivityListModel::symbolRole), row.look.symbol);
        EXPECT_EQ(role(0, ActivityListModel::toneRole), row.look.tone);
        EXPECT_EQ(role(0, ActivityListModel::wordRole), row.look.word);
    }
}

TEST_F(ActivityPaneModelTest, AnAddInsertsOneRowInTheDayItLandsInAndTheOldestGoesWithoutAReset)
{
    int resets = 0;
    std::vector<int> inserted;
    std::vector<int> removed;
    ActivityListModel& rows = *pane.rows();
    QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            inserted.push_back(row);
    });
    QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            removed.push_back(row);
    });

    const struct {
        const char* name;
        QDateTime at;
        Kind kind;
        std::vector<int> row; // where it is inserted, none when the filter leaves it out
    } steps[] = {
        { "the first", utc(11, 26, 9), Kind::action, { 0 } },
        { "later today", utc(11, 26, 10), Kind::failed, { 0 } },
        { "the clock set back a day", utc(11, 25, 22), Kind::setting, { 2 } },
        { "today again", utc(11, 26, 11), Kind::approved, { 0 } },
        { "two days back", utc(11, 24, 8), Kind::declined, { 4 } },
        { "yesterday again", utc(11, 25, 23), Kind::pairing, { 3 } },
    };
    // Rows run from the newest day down, and within a day from the latest add down. After the
    // first two steps today has rows 0 and 1, so the entry from the 25th goes in at 2. Another for
    // today moves it to 3, the 24th follows at 4, and the second entry for the 25th takes 3,
    // pushing the earlier one down.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        inserted.clear();
        addAt(step.at, step.kind, step.name);
        EXPECT_EQ(inserted, step.row);
        EXPECT_EQ(shown(rows), afresh());
    }

    pane.setFilter(ActivityPaneModel::Filter::problems);
    resets = 0;
    inserted.clear();
    addAt(utc(11, 26, 12), Kind::action, "not a problem");
    EXPECT_TRUE(inserted.empty());
    addAt(utc(11, 26, 12), Kind::failed, "a problem");
    EXPECT_EQ(inserted, std::vector<int> { 0 });
    EXPECT_EQ(shown(rows), afresh());

    // A full log: each add pushes the oldest entry out, here the first add, the last of today's rows
    // above yesterday's two and the one of the day before.
    pane.setFilter(ActivityPaneModel::Filter::all);
    // Eight entries are in by now, the six steps and the two above. The one the filter hid counts
    // too, as the log keeps what the pane leaves out.
    while (log.entries().size() < size_t(ActivityLog::entryLimit))
        addAt(utc(11, 26, 13), Kind::action, "filler");
    // Counting starts again here so that the filter changes and the fillers stay out of the checks
    // on the last add.
    resets = 0;
    inserted.clear();
    removed.clear();
    addAt(utc(11, 26, 14), Kind::action, "past the limit");
    // With N for the limit, today's rows are 0 to N − 4, followed by three older ones. The oldest
    // entry goes by order of adding, not by time, so the one of the 24th stays. The index also
    // shows the order of the two changes: had the new row gone in first, the removal would be at N
    // − 3.
    EXPECT_EQ(removed, std::vector<int> { ActivityLog::entryLimit - 4 });
    EXPECT_EQ(inserted, std::vector<int> { 0 });
    EXPECT_EQ(rows.count(), ActivityLog::entryLimit);
    EXPECT_EQ(shown(rows), afresh());
    EXPECT_EQ(resets, 0);
}

TEST_F(ActivityPaneModelTest, AtMidnightTodayBecomesYesterday)
{
    addAt(utc(11, 25, 9), Kind::action, "yesterday morning");
    addAt(utc(11, 26, 9), Kind::action, "this morning");
    now = QDateTime(QDate(2026, 11, 26), QTime(23, 59, 59, 900), QTimeZone::utc());
    // By this clock midnight is 100 ms off, so the wake falls well within the 3 s wait below; from
    // the fixture's 15:30 it would be eight and a half hours away. The calendar is set again
    // because assigning `now` alone gives the pane no reason to look at the clock.
    pane.setCalendar(LocaleDates(QLocale(QStringLiteral("en_US")), QTimeZone::utc()), clock);
    const QString thisMorning = role(0, ActivityListModel::dayRole);
    const QString yesterdayMorning = role(1, ActivityListModel::dayRole);
    EXPECT_EQ(pane.sectionTitle(thisMorning, pane.today()), "Today");
    EXPECT_EQ(pane.sectionTitle(yesterdayMorning, pane.today()), "Yesterday");

    int turned = 0;
    QObject::connect(&pane, &ActivityPaneModel::todayChanged, [&turned] { ++turned; });
    // The wait for midnight runs in real time, but the date comes from this clock. It has to be
    // past midnight before the event loop runs, or the wake would still find the 26th.
    now = QDateTime(QDate(2026, 11, 27), QTime(0, 0, 0, 100), QTimeZone::utc());
    EXPECT_TRUE(QTest::qWaitFor([&] { return turned > 0; }, 3000)) << "nothing woke at midnight";
    EXPECT_EQ(turned, 1);
    EXPECT_EQ(pane.today(), "2026-11-27");
    // The day strings read before midnight still serve: a row keeps its date, and the title is
    // worked out from that date and the today passed in.
    EXPECT_EQ(pane.sectionTitle(thisMorning, pane.today()), "Yesterday");
    EXPECT_EQ(pane.sectionTitle(yesterdayMorning, pane.today()), "Wednesday, November 25");
}
