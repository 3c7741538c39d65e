/*
 * Checks how a repeat rule is read from loosely written JSON. An unusable frequency means no rule
 * at all, whereas other bad values are clamped, skipped or treated as absent, so the rest of the
 * rule survives. Lists come out sorted and without duplicates, and only where the frequency uses
 * them.
 */
#include "DeviceBridge/Model/ReminderRepeat.h"

#include <gtest/gtest.h>

using namespace tandrel;
using Frequency = ReminderRepeat::Frequency;

namespace {

// Gives std::nullopt when the JSON parses but describes no rule. Tests that dereference the result
// directly therefore have to pass a usable frequency.
std::optional<ReminderRepeat> read(const char* json)
{
    return ReminderRepeat::from(JSONValue::parse(QByteArrayView(json)));
}

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

TEST(ReminderRepeat, ReadsFrequencyAndGivesNoRuleForWhatCannotBeOne)
{
    const auto daily = read(R"({"frequency":"daily"})");
    ASSERT_TRUE(daily);
    EXPECT_EQ(*daily, (ReminderRepeat { Frequency::daily }));

    // "none" is a rule whose frequency is empty, which is not the same as no rule; its other
    // fields are still read.
    const auto removed = read(R"({"frequency":"NONE","interval":3,"count":5})");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->frequency, std::nullopt);
    EXPECT_EQ(removed->interval, 3);
    EXPECT_EQ(removed->count, 5);

    EXPECT_EQ(read(R"({"frequency":"WeeKLY"})")->frequency, Frequency::weekly);
    for (const char* json : { R"({"frequency":"hourly"})", R"({"interval":2})", R"({"frequency":1})", R"("daily")",
             R"({"frequency":null})", "null", "[]" }) {
        EXPECT_EQ(read(json), std::nullopt) << json;
    }
}

TEST(ReminderRepeat, ClampsTheInterval)
{
    // Fractions are cut toward zero and the result is held within 1 to 365, so 0.9 becomes 0 and
    // then 1. The range has to be applied before the conversion to int, because casting 1e300
    // would be undefined. Anything but a number counts as 1, even the text "7".
    const struct {
        const char* interval;
        int expected;
    } cases[] = {
        { "0", 1 }, { "-4", 1 }, { "0.9", 1 }, { "2", 2 }, { "364.7", 364 }, { "365", 365 }, { "1000", 365 },
        { "1e300", 365 }, { "-1e300", 1 }, { R"("7")", 1 }, { "null", 1 },
    };
    for (const auto& row : cases) {
        const QByteArray json = QByteArray(R"({"frequency":"daily","interval":)") + row.interval + "}";
        EXPECT_EQ(read(json.constData())->interval, row.expected) << row.interval;
    }
}

TEST(ReminderRepeat, KeepsOnlyTheListsItsFrequencyUses)
{
    const auto weekly = read(R"({"frequency":"weekly","days":["Friday","monday","mon",3,"friday"],
                                  "month_days":[1],"months":[1],"positions":[1]})");
    // Weekdays are numbered from Sunday as 1, so Monday is 2 and Friday 6. Names match in any case
    // but must be complete: "mon" and the number 3 are skipped, and the second Friday is merged
    // with the first.
    EXPECT_EQ(weekly->weekdays, (QList<int> { 2, 6 }));
    EXPECT_TRUE(weekly->monthDays.isEmpty());
    EXPECT_TRUE(weekly->months.isEmpty());
    EXPECT_TRUE(weekly->positions.isEmpty());

    EXPECT_TRUE(read(R"({"frequency":"daily","days":["monday"]})")->weekdays.isEmpty());
    // A monthly rule keeps weekdays only together with positions; Monday with position -1 is the
    // last Monday of the month.
    EXPECT_TRUE(read(R"({"frequency":"monthly","days":["monday"]})")->weekdays.isEmpty());
    const auto lastMonday = read(R"({"frequency":"monthly","days":["monday"],"positions":[-1]})");
    EXPECT_EQ(lastMonday->weekdays, (QList<int> { 2 }));
    EXPECT_EQ(lastMonday->positions, (QList<int> { -1 }));

    // Valid days run from -31 to 31 without 0, the negative ones counting from the end of the
    // month. Unlike the interval, 2.5 is dropped and not cut to 2.
    const char* days = R"("month_days":[15,1,1,-1,0,32,2.5,"3",-31,-32])";
    EXPECT_EQ(read((std::string(R"({"frequency":"monthly",)") + days + "}").c_str())->monthDays,
        (QList<int> { -31, -1, 1, 15 }));
    EXPECT_TRUE(read((std::string(R"({"frequency":"weekly",)") + days + "}").c_str())->monthDays.isEmpty());

    // Months have no counting from the end, so -6 is dropped along with 0 and 13.
    EXPECT_EQ(read(R"({"frequency":"yearly","months":[12,0,13,6,-6]})")->months, (QList<int> { 6, 12 }));
    EXPECT_TRUE(read(R"({"frequency":"monthly","months":[12,6]})")->months.isEmpty());
    EXPECT_EQ(read(R"({"frequency":"yearly","positions":[366,-366,367,0]})")->positions, (QList<int> { -366, 366 }));
    EXPECT_TRUE(read(R"({"frequency":"yearly","positions":"1"})")->positions.isEmpty());
}

TEST(ReminderRepeat, ReadsTheEndAsUntilOrCount)
{
    // A readable until replaces the count, but one that cannot be read leaves the count in force.
    // The count is cut to a whole number and must then be at least 1: 2.9 gives 2, while 0 and -2
    // give no end.
    const struct {
        const char* name;
        const char* json;
        std::optional<QDateTime> until;
        std::optional<qint64> count;
    } cases[] = {
        { "a date ends with its last second", R"({"until":"2026-11-20"})", utc("2026-11-20T23:59:59Z"), {} },
        { "an offset is turned into UTC", R"({"until":"2026-11-20T18:45:00-06:00"})", utc("2026-11-21T00:45:00Z"), {} },
        { "fraction of a second", R"({"until":"2026-11-20T18:45:00.250Z"})",
            QDateTime(QDate(2026, 11, 20), QTime(18, 45, 0, 250), Qt::UTC), {} },
        { "unreadable until is no end", R"({"until":"20 November"})", {}, {} },
        { "no zone is unreadable", R"({"until":"2026-11-20T18:45:00"})", {}, {} },
        { "until wins over count", R"({"until":"2026-11-20","count":4})", utc("2026-11-20T23:59:59Z"), {} },
        { "unreadable until leaves the count", R"({"until":"soon","count":4})", {}, 4 },
        { "count zero", R"({"count":0})", {}, {} },
        { "negative count", R"({"count":-2})", {}, {} },
        { "count truncated", R"({"count":2.9})", {}, 2 },
        { "count as text", R"({"count":"3"})", {}, {} },
    };
    for (const auto& row : cases) {
        QByteArray json(row.json);
        // Inserted just after the opening brace and ending in a comma, so each row needs at least
        // one key of its own; an empty object would turn into invalid JSON.
        json.insert(1, R"("frequency":"daily",)");
        const auto rule = read(json.constData());
        ASSERT_TRUE(rule) << row.name;
        EXPECT_EQ(rule->until, row.until) << row.name;
        EXPECT_EQ(rule->count, row.count) << row.name;
    }
}

TEST(ReminderRepeat, NamesWeekdays)
{
    // The numbering differs from Qt's QDate::dayOfWeek, where Monday is 1, so the two cannot be
    // mixed without converting.
    EXPECT_EQ(ReminderRepeat::nameOfWeekday(1), QStringLiteral("sunday"));
    EXPECT_EQ(ReminderRepeat::nameOfWeekday(4), QStringLiteral("wednesday"));
    EXPECT_EQ(ReminderRepeat::nameOfWeekday(7), QStringLiteral("saturday"));
    EXPECT_EQ(ReminderRepeat::nameOfWeekday(0), std::nullopt);
    EXPECT_EQ(ReminderRepeat::nameOfWeekday(8), std::nullopt);
    // The plain wire reader is strict about case; accepting "WeeKLY" is the doing of
    // ReminderRepeat::from.
    EXPECT_EQ(fromWire<Frequency>(u"Daily"), std::nullopt);
    EXPECT_EQ(toWire(Frequency::yearly), QStringLiteral("yearly"));
}

} // namespace
