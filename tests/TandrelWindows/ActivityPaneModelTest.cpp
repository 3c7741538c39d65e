#include "Tandrel/Panes/ActivityPaneModel.h"

#include "Tandrel/Panes/ActivityRowLook.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

using Kind = ActivityLog::Kind;

// A log in a temporary folder whose entries are stamped by a clock the test sets, shown by the
// pane's model in UTC and en_US on the same clock.
struct ActivityPaneModelTest : testing::Test {
    ActivityPaneModelTest()
    {
        pane.setCalendar(LocaleDates(QLocale(QStringLiteral("en_US")), QTimeZone::utc()), clock);
        pane.show(log, QStringLiteral("Tandrel"));
    }

    void addAt(const QDateTime& at, Kind kind, const QString& text)
    {
        const QDateTime kept = now;
        now = at;
        log.add(kind, text);
        now = kept;
    }

    static QDateTime utc(int month, int day, int hour, int minute = 0)
    {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone::utc());
    }

    QStringList texts(const ActivityPaneModel::Day& day) const
    {
        QStringList list;
        for (const ActivityLog::Entry& entry : day.entries)
            list << entry.text;
        return list;
    }

    QString role(int row, ActivityListModel::Role role)
    {
        return pane.rows()->data(pane.rows()->index(row), role).toString();
    }

    QTemporaryDir folder;
    // Thursday, November 26.
    QDateTime now = utc(11, 26, 15, 30);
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
    EXPECT_EQ(role(0, ActivityListModel::timeRole), QLocale(QStringLiteral("en_US")).toString(QTime(15, 0), QLocale::ShortFormat));
    EXPECT_EQ(pane.sectionTitle(role(1, ActivityListModel::dayRole)), "Today");
    EXPECT_EQ(pane.sectionTitle(role(2, ActivityListModel::dayRole)), "Yesterday");
    EXPECT_EQ(pane.sectionTitle(role(4, ActivityListModel::dayRole)), "Friday, November 20");
}

TEST_F(ActivityPaneModelTest, DaysFollowTheCalendarsZoneAndAnEntryOutOfOrderStillJoinsItsDay)
{
    // 02:00 UTC on the 26th is the evening of the 25th in New York.
    addAt(utc(11, 25, 20), Kind::action, "evening");
    addAt(utc(11, 26, 16), Kind::action, "afternoon");
    addAt(utc(11, 26, 2), Kind::action, "late evening"); // the clock went back
    pane.setCalendar(LocaleDates(QLocale(QStringLiteral("en_US")), QTimeZone("America/New_York")), clock);

    const auto days = pane.days();
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(pane.dayTitle(days[0].id), "Today");
    EXPECT_EQ(texts(days[0]), QStringList { "afternoon" });
    EXPECT_EQ(pane.dayTitle(days[1].id), "Yesterday");
    EXPECT_EQ(texts(days[1]), (QStringList { "late evening", "evening" }));
    EXPECT_EQ(days[1].id, QDateTime(QDate(2026, 11, 25), QTime(0, 0), QTimeZone("America/New_York")));
}

TEST_F(ActivityPaneModelTest, EachFilterListsItsKinds)
{
    using Filter = ActivityPaneModel::Filter;
    struct Row {
        Filter filter;
        const char* title;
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
        for (int i = 0; i < pane.rows()->count(); ++i)
            listed.prepend(role(i, ActivityListModel::kindRole));
        QStringList expected;
        for (Kind kind : row.kinds)
            expected << ActivityLog::toWire(kind);
        EXPECT_EQ(listed, expected);
    }
    EXPECT_EQ(pane.filterTitles(), (QStringList { "All", "Decisions", "Actions", "Settings", "Problems" }));
    for (const char* other : { "all", "Setting", "setting", "", "Decisions " })
        EXPECT_EQ(ActivityPaneModel::filterFrom(other), std::nullopt) << other;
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

    pane.setConfirmClear(true);
    pane.setConfirmClear(false);
    EXPECT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(pane.rows()->count(), 2);

    pane.setConfirmClear(true);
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
        log.add(row.kind, "entry");
        SCOPED_TRACE(qPrintable(ActivityLog::toWire(row.kind)));
        EXPECT_EQ(role(0, ActivityListModel::symbolRole), row.look.symbol);
        EXPECT_EQ(role(0, ActivityListModel::toneRole), row.look.tone);
        EXPECT_EQ(role(0, ActivityListModel::wordRole), row.look.word);
    }
}
