/*
 * Tests how an alarm is read from arguments, when it rings next, how it is stored and how it is
 * put into words. JSON text goes through args() into AlarmSpec::fromArgs, and the result is
 * compared whole with a spec that alarm() fills in by hand. The nextFire tests pass in both the
 * moment asked about and the zone, and write expected rings in UTC. Weekday numbers run from 1 for
 * Sunday to 7 for Saturday throughout. Most checks sit in tables, so a new rule usually means a
 * new row.
 */
#include "DeviceBridge/Alarms/AlarmSpec.h"

#include "support/GermanLocale.h"
#include "support/Refusal.h"

using namespace tandrel;

namespace {

// The text must hold a JSON object, because object() is dereferenced unchecked. The object is
// returned by value, since the parsed JSONValue is a temporary that is gone when the statement
// ends.
JSONObject args(const std::string& text)
{
    return *JSONValue::parse(QByteArrayView(text.data(), text.size())).object();
}

// Fills the fields in declaration order and checks nothing, so a test can build specs such as
// weekday 9 or 31 February. With both defaults left alone the spec has neither weekdays nor a
// date, which is the form that rings once at the next such time.
AlarmSpec alarm(QString label, int hour, int minute, QList<int> weekdays = {}, std::optional<AlarmSpec::Day> date = {})
{
    return AlarmSpec { std::move(label), hour, minute, std::move(weekdays), date };
}

// The text should carry its zone, such as a final Z: Qt reads an ISO text without one as local
// time, and toUTC() would then shift it by the machine's offset. Text that cannot be read gives an
// invalid QDateTime rather than a failure here.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// The refusal tests compare the whole message, so a change of wording in AlarmSpec has to be made
// here too.
const char* const timeMessage = "\"time\" is a time of day on the 24-hour clock, like \"06:30\" or \"18:45\".";
const char* const daysMessage = "\"days\" are weekday names: sunday, monday, tuesday, wednesday, thursday, friday, saturday (or "
                                "weekdays, weekends, every day).";

// Covers what the reader forgives. A label, days or date of the wrong type counts as not given, so
// a label of 5 becomes "Alarm" and days given as a plain text leave the list empty.
TEST(AlarmSpec, ReadsAlarmArguments)
{
    // Exactly the longest label allowed. Its row wraps it in two blanks and a newline, 63
    // characters in all, so it passes only if trimming comes before the length check.
    const std::string sixty(60, 'a');
    // Day words are merged into one ascending list without duplicates: "saturday" gives 7,
    // "weekends" gives 1 and 7, "friday" gives 6, and the result is 1, 6, 7. An empty day list
    // does not clash with a date, and neither does a date that is not a text with days. 31
    // February is kept as written; nextFire deals with it later.
    const struct {
        const char* name;
        std::string args;
        AlarmSpec alarm;
    } cases[] = {
        { "a time alone", R"({"time":"7:05"})", alarm("Alarm", 7, 5) },
        { "a blank label", R"({"label":"   ","time":"07:05"})", alarm("Alarm", 7, 5) },
        { "a label of another type", R"({"label":5,"time":"07:05"})", alarm("Alarm", 7, 5) },
        { "a trimmed label of 60 characters", R"({"label":"  )" + sixty + R"(\n","time":"18:45"})", alarm(QString::fromStdString(sixty), 18, 45) },
        { "words merged, capitals taken, numbers skipped", R"({"time":"07:05","days":["Monday","weekdays",4]})",
            alarm("Alarm", 7, 5, { 2, 3, 4, 5, 6 }) },
        { "every day", R"({"time":"07:05","days":["EVERY DAY"]})", alarm("Alarm", 7, 5, { 1, 2, 3, 4, 5, 6, 7 }) },
        { "weekends and a weekday", R"({"time":"07:05","days":["saturday","weekends","friday"]})", alarm("Alarm", 7, 5, { 1, 6, 7 }) },
        { "days that are not a list", R"({"time":"07:05","days":"monday"})", alarm("Alarm", 7, 5) },
        { "an empty list of days with a date", R"({"time":"07:05","days":[],"date":"2026-11-20"})",
            alarm("Alarm", 7, 5, {}, AlarmSpec::Day { 2026, 11, 20 }) },
        { "a date that is not a text beside days", R"({"time":"07:05","days":["friday"],"date":20261120})",
            alarm("Alarm", 7, 5, { 6 }) },
        { "a day the month lacks", R"({"time":"07:05","date":"2026-02-31"})", alarm("Alarm", 7, 5, {}, AlarmSpec::Day { 2026, 2, 31 }) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlarmSpec::fromArgs(args(c.args)), c.alarm) << c.name;
}

// Several rows hold more than one fault, and the message shows which check came first: label, then
// time, then day words, then days together with a date, then the date itself. Moving a check
// changes which message the caller sees.
TEST(AlarmSpec, RefusesInTheOrderItReads)
{
    // One character past the limit. Its row also has a bad time and a bad day, so the label
    // message proves the label is checked first.
    const std::string sixtyOne(61, 'a');
    // The row with "mon" and date "x" reports the day word, so the words are read before the clash
    // is noticed. With "friday" and date "x" the clash is reported, so the date is not parsed
    // until then. "2026-2-30x" is ten characters long, which means a length check alone would let
    // it through.
    const struct {
        const char* name;
        std::string args;
        const char* message;
    } cases[] = {
        { "a label over 60 characters", R"({"label":")" + sixtyOne + R"(","time":"bad","days":["x"]})", "\"label\" is at most 60 characters." },
        { "no time", R"({"days":["mon"]})", timeMessage },
        { "a time that is not a text", R"({"time":630})", timeMessage },
        { "a time out of range", R"({"time":"24:00"})", timeMessage },
        { "an unknown day word", R"({"time":"06:30","days":["mon"],"date":"x"})", daysMessage },
        { "days and a date", R"({"time":"06:30","days":["friday"],"date":"2026-11-20"})",
            "Give \"days\" (repeats every week) or \"date\" (rings once), not both." },
        { "days and a date that would not parse", R"({"time":"06:30","days":["friday"],"date":"x"})",
            "Give \"days\" (repeats every week) or \"date\" (rings once), not both." },
        { "a date of ten characters with a piece not a number", R"({"time":"06:30","date":"2026-2-30x"})",
            "\"date\" is a day like 2026-11-20." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal([&] { AlarmSpec::fromArgs(args(c.args)); }), invalidInput(c.message)) << c.name;
}

TEST(AlarmSpec, ReadsTimesDatesAndDayWords)
{
    // The hour takes one or two digits and the minute exactly two, so "6:30" reads but "6:3" and
    // "006:30" do not. Signs and blanks are refused even where a number parser might take them, as
    // in "+6:30" and " 6:30".
    const struct {
        const char* text;
        std::optional<std::pair<int, int>> time;
    } times[] = {
        { "6:30", std::pair(6, 30) }, { "06:30", std::pair(6, 30) }, { "18:45", std::pair(18, 45) }, { "0:00", std::pair(0, 0) },
        { "23:59", std::pair(23, 59) }, { "6:3", std::nullopt }, { "006:30", std::nullopt }, { "24:00", std::nullopt },
        { "06:60", std::nullopt }, { "6", std::nullopt }, { "06:30:00", std::nullopt }, { ":30", std::nullopt },
        { "+6:30", std::nullopt }, { " 6:30", std::nullopt }, { "6:-1", std::nullopt }, { "ab:cd", std::nullopt },
    };
    for (const auto& c : times)
        EXPECT_EQ(AlarmSpec::parseTime(QString::fromUtf8(c.text)), c.time) << c.text;

    using Day = AlarmSpec::Day;
    // A date needs ten characters, so "2026-11-2" with nine is refused, and "2026-1-2-3" has ten
    // but one piece too many. Month and day are held to 1 to 12 and 1 to 31 separately, without a
    // look at the month's length, which lets "2026-02-31" through. The doubled dash in
    // "2026--1-20" still reads as 20 January.
    const struct {
        const char* text;
        std::optional<Day> date;
    } dates[] = {
        { "2026-11-20", Day { 2026, 11, 20 } }, { "2026-02-31", Day { 2026, 2, 31 } }, { "2026--1-20", Day { 2026, 1, 20 } },
        { "2026-2-30x", std::nullopt }, { "2026-13-01", std::nullopt }, { "2026-00-10", std::nullopt }, { "2026-11-32", std::nullopt },
        { "2026-11-2", std::nullopt }, { "20261120ab", std::nullopt }, { "2026/11/20", std::nullopt }, { "2026-1-2-3", std::nullopt },
    };
    for (const auto& c : dates)
        EXPECT_EQ(AlarmSpec::parseDate(QString::fromUtf8(c.text)), c.date) << c.text;

    // dayNumbers matches lower case only: "Sunday" is unknown here, although fromArgs accepts
    // "Monday" and "EVERY DAY". The lowering of case therefore belongs to the caller.
    const struct {
        const char* word;
        std::optional<QList<int>> numbers;
    } words[] = {
        { "weekdays", QList<int> { 2, 3, 4, 5, 6 } }, { "weekends", QList<int> { 1, 7 } }, { "every day", QList<int> { 1, 2, 3, 4, 5, 6, 7 } },
        { "everyday", QList<int> { 1, 2, 3, 4, 5, 6, 7 } }, { "daily", QList<int> { 1, 2, 3, 4, 5, 6, 7 } }, { "sunday", QList<int> { 1 } },
        { "wednesday", QList<int> { 4 } }, { "saturday", QList<int> { 7 } }, { "Sunday", std::nullopt }, { "mon", std::nullopt },
        { "weekday", std::nullopt },
    };
    for (const auto& c : words)
        EXPECT_EQ(AlarmSpec::dayNumbers(QString::fromUtf8(c.word)), c.numbers) << c.word;
}

TEST(AlarmSpec, RingsNextOnAWeekdayOfItsOwn)
{
    // 20 November 2026 is a Friday.
    const AlarmSpec weekdays = alarm("Work", 7, 0, { 2, 3, 4, 5, 6 });
    // The ring lies strictly after the moment asked about. At 06:59 on Friday it is a minute away,
    // but at 07:00 exactly the answer is Monday the 23rd, with the weekend skipped. A caller can
    // thus pass in the last ring to get the following one.
    const struct {
        const char* asked;
        std::optional<QDateTime> rings;
    } cases[] = {
        { "2026-11-20T06:59:00Z", utc("2026-11-20T07:00:00Z") },
        { "2026-11-20T07:00:00Z", utc("2026-11-23T07:00:00Z") },
        { "2026-11-20T08:00:00Z", utc("2026-11-23T07:00:00Z") },
        { "2026-11-22T23:59:59Z", utc("2026-11-23T07:00:00Z") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(weekdays.nextFire(utc(c.asked), QTimeZone::utc()), c.rings) << c.asked;

    // Without weekdays or a date each day qualifies: asked at 07:00 exactly the answer is
    // tomorrow, asked an hour earlier it is today.
    EXPECT_EQ(alarm("Once", 7, 0).nextFire(utc("2026-11-20T07:00:00Z"), QTimeZone::utc()), utc("2026-11-21T07:00:00Z"));
    EXPECT_EQ(alarm("Once", 7, 0).nextFire(utc("2026-11-20T06:00:00Z"), QTimeZone::utc()), utc("2026-11-20T07:00:00Z"));
    // 21 November 2026 is a Saturday and the alarm's only day. Asked at its own ring time it must
    // answer a full seven days later, so a search over today and the next six days would find
    // nothing.
    EXPECT_EQ(alarm("Sat", 9, 30, { 7 }).nextFire(utc("2026-11-21T09:30:00Z"), QTimeZone::utc()), utc("2026-11-28T09:30:00Z"));
    // A zone that cannot be read gives no answer rather than a search without end.
    EXPECT_EQ(weekdays.nextFire(utc("2026-11-20T06:59:00Z"), QTimeZone()), std::nullopt);
}

TEST(AlarmSpec, RingsOnItsOwnDayOnlyWhileItIsAhead)
{
    // A dated alarm has a single ring, so once that moment is reached there is no next one.
    const AlarmSpec once = alarm("Flight", 5, 15, {}, AlarmSpec::Day { 2026, 11, 20 });
    EXPECT_EQ(once.nextFire(utc("2026-11-20T05:14:59Z"), QTimeZone::utc()), utc("2026-11-20T05:15:00Z"));
    EXPECT_EQ(once.nextFire(utc("2026-11-20T05:15:00Z"), QTimeZone::utc()), std::nullopt);
    EXPECT_EQ(once.nextFire(utc("2027-01-01T00:00:00Z"), QTimeZone::utc()), std::nullopt);
    // The parser accepts this date, but no such day exists. The answer is no ring at all, rather
    // than one rolled over into March.
    EXPECT_EQ(alarm("Never", 5, 15, {}, AlarmSpec::Day { 2026, 2, 31 }).nextFire(utc("2026-01-01T00:00:00Z"), QTimeZone::utc()),
        std::nullopt);
}

TEST(AlarmSpec, RingsAtTheZonesWallClockAcrossItsChanges)
{
    const QTimeZone chicago("America/Chicago");
    // Stops here if the zone is missing, since nextFire gives nothing for an invalid zone and the
    // rows would fail for a misleading reason.
    ASSERT_TRUE(chicago.isValid()) << "the system's time zone data is missing";
    // Chicago is six hours behind UTC in winter and five in summer. The skipped 02:30 rings at
    // 08:00Z, which is 03:00 CDT, not half an hour later; the next day 02:30 CDT is 07:30Z. In
    // autumn the first 01:30 is 06:30Z. Asked at that moment, the alarm passes over the second
    // 01:30 at 07:30Z and answers the next day.
    const struct {
        const char* name;
        AlarmSpec alarm;
        const char* asked;
        const char* rings;
    } cases[] = {
        // Clocks go from 02:00 CST to 03:00 CDT on 9 March 2031: 02:30 does not exist that night.
        { "a skipped time rings when the clocks jump", alarm("Daily", 2, 30), "2031-03-09T06:00:00Z", "2031-03-09T08:00:00Z" },
        { "and the next day as usual", alarm("Daily", 2, 30), "2031-03-09T08:00:00Z", "2031-03-10T07:30:00Z" },
        { "a skipped time on its own day", alarm("Once", 2, 30, {}, AlarmSpec::Day { 2031, 3, 9 }), "2031-03-09T06:00:00Z",
            "2031-03-09T08:00:00Z" },
        // Clocks go from 02:00 CDT back to 01:00 CST on 2 November 2031: 01:30 happens twice.
        { "a doubled time rings the first time", alarm("Daily", 1, 30), "2031-11-02T05:00:00Z", "2031-11-02T06:30:00Z" },
        { "then not again that night", alarm("Daily", 1, 30), "2031-11-02T06:30:00Z", "2031-11-03T07:30:00Z" },
        { "a Sunday alarm across the change", alarm("Sun", 1, 30, { 1 }), "2031-10-31T12:00:00Z", "2031-11-02T06:30:00Z" },
        { "local evening is the next UTC day", alarm("Late", 23, 0, { 6 }), "2031-11-07T12:00:00Z", "2031-11-08T05:00:00Z" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.alarm.nextFire(utc(c.asked), chicago), utc(c.rings)) << c.name;
}

TEST(AlarmSpec, StoresAFormThatReadsBackToTheSameAlarm)
{
    const AlarmSpec plain = alarm("Alarm", 7, 5);
    // The stored form has all four keys even when there is nothing to say: no weekdays is an empty
    // list and no date is null. The hour is padded to two digits.
    EXPECT_EQ(plain.json(),
        JSONValue::parse(QByteArrayView(R"({"label":"Alarm","time":"07:05","days":[],"date":null})")));
    const AlarmSpec repeating = alarm("Gym", 18, 0, { 2, 4, 6 });
    EXPECT_EQ(repeating.json(),
        JSONValue::parse(QByteArrayView(R"({"label":"Gym","time":"18:00","days":["monday","wednesday","friday"],"date":null})")));
    const AlarmSpec dated = alarm("Flight", 5, 15, {}, AlarmSpec::Day { 2026, 2, 3 });
    // The padding matters for reading back: "2026-2-3" has eight characters, and parseDate takes
    // only ten.
    EXPECT_EQ(dated.json()[QStringLiteral("date")], JSONValue("2026-02-03"));
    for (const AlarmSpec& stored : { plain, repeating, dated, alarm("Every day", 0, 0, { 1, 2, 3, 4, 5, 6, 7 }) })
        EXPECT_EQ(AlarmSpec::fromStored(stored.json()), stored) << stored.label.toStdString();

    // Stored data that cannot be used gives no alarm instead of an error: a missing value, a value
    // that is not an object, and a time out of range.
    EXPECT_EQ(AlarmSpec::fromStored(std::nullopt), std::nullopt);
    EXPECT_EQ(AlarmSpec::fromStored(JSONValue("07:05")), std::nullopt);
    EXPECT_EQ(AlarmSpec::fromStored(JSONValue::parse(QByteArrayView(R"({"time":"25:00"})"))), std::nullopt);
    EXPECT_EQ(plain.timeText(), QStringLiteral("07:05"));
    EXPECT_FALSE(plain.repeats());
    EXPECT_TRUE(repeating.repeats());
}

using AlarmWordsTest = GermanLocale;

// The expected words are English with AM and PM although the test runs under the GermanLocale
// fixture, so the wording must not follow the default locale.
TEST_F(AlarmWordsTest, SaysTheAlarmInWords)
{
    // Hour 0 is said as 12 AM and hour 12 as 12 PM. Only the exact sets get a short name: 2 to 6
    // is "weekday", 1 and 7 "weekend day", all seven "day", while 1 and 2 are listed by name.
    // Weekday 9 has no name and is left out, so { 9, 3 } says just Tuesday.
    const struct {
        AlarmSpec alarm;
        const char* words;
    } cases[] = {
        { alarm("Wake up", 6, 30, { 2, 3, 4, 5, 6 }), "“Wake up”, 6:30 AM every weekday" },
        { alarm("Alarm", 0, 5), "“Alarm”, 12:05 AM once" },
        { alarm("Lunch", 12, 0, { 1, 2, 3, 4, 5, 6, 7 }), "“Lunch”, 12:00 PM every day" },
        { alarm("Late", 23, 59, { 1, 7 }), "“Late”, 11:59 PM every weekend day" },
        { alarm("Early", 1, 0, { 1, 2 }), "“Early”, 1:00 AM every Sunday, Monday" },
        { alarm("Gym", 18, 0, { 2, 4, 6 }), "“Gym”, 6:00 PM every Monday, Wednesday, Friday" },
        { alarm("Flight", 5, 15, {}, AlarmSpec::Day { 2026, 2, 3 }), "“Flight”, 5:15 AM once on 2026-02-03" },
        { alarm("Odd", 7, 0, { 9, 3 }), "“Odd”, 7:00 AM every Tuesday" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.alarm.words().toStdString(), c.words);
}

} // namespace
