/*
 * Tests the sentence that tells a person what a calendar or alarm job would do. A kind and JSON
 * arguments become a Job through jobOf(), and described() passes it to AgentControlText::describe
 * with a zone and compares the text. Arguments that cannot be used are mostly left out of the
 * sentence rather than refused, so the tables mix good and bad input. The tests run under the
 * GermanLocale fixture and expect English names of days and months.
 */
#include "DeviceBridge/Calendar/AgentControlText.h"

#include "DeviceBridge/Model/Job.h"
#include "support/FakeExecutor.h"
#include "support/GermanLocale.h"

using namespace tandrel;

namespace {

using AgentControlTextTest = GermanLocale;

// The arguments must be a JSON object, as object() is dereferenced unchecked.
Job jobOf(const char* kind, const std::string& args)
{
    return makeJob(QStringLiteral("j"), JobKind(kind), *JSONValue::parse(QByteArrayView(args.data(), args.size())).object());
}

// Turns a missing sentence into the text "no sentence", so one table of plain strings can also
// cover kinds that describe() does not word, such as "reminders.create".
std::string described(const char* kind, const std::string& args, const QTimeZone& zone)
{
    const auto sentence = AgentControlText::describe(jobOf(kind, args), zone);
    return sentence ? sentence->toStdString() : "no sentence";
}

// Uses EXPECT rather than ASSERT because a fatal assertion returns without a value, which a
// function with a result cannot do. The test goes on with the invalid zone, and its later failures
// follow from that.
QTimeZone chicago()
{
    const QTimeZone zone("America/Chicago");
    EXPECT_TRUE(zone.isValid()) << "the system's time zone data is missing";
    return zone;
}

// Builds alerts ten minutes apart starting at 0, so alerts(3) holds 0, 10 and 20, and the first
// one is worded "at the time".
std::string alerts(int count)
{
    std::string list = R"({"alerts":[)";
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + std::string(R"({"before_minutes":)") + std::to_string(i * 10) + "}";
    return list + "]}";
}

TEST_F(AgentControlTextTest, DescribesEveryCalendarAndAlarmKind)
{
    // Longer than either limit: the title is cut to 80 characters and the calendar's name to 60.
    const std::string hundred(100, 'x');
    // A start of "soon", a calendar of 7 or alerts that are not a list simply drop out, but an
    // empty list is said as "no alerts". Up to three alerts are named and the rest counted, so
    // five end in "and 2 more"; eleven exceed the ten a list may hold and none is mentioned. Only
    // the exact word "future" widens the span, and only a true "all_day" drops the time of day. An
    // alarm that cannot be read falls back to "Set an alarm".
    const struct {
        const char* kind;
        std::string args;
        std::string sentence;
    } cases[] = {
        { "calendar.create",
            R"({"title":"Dentist","start":"2026-11-20T18:45:00-06:00","calendar":"Family","alerts":[{"before_minutes":30}]})",
            "Add the event “Dentist” on Fri, Nov 20, 6:45 PM to Family, alert 30 minutes before" },
        { "calendar.create", R"({"title":"Trip","start":"2026-11-20T18:45:00-06:00","all_day":true})",
            "Add the event “Trip” on Fri, Nov 20" },
        { "calendar.create", R"({"title":"Trip","start":"2026-11-20T18:45:00-06:00","all_day":"yes"})",
            "Add the event “Trip” on Fri, Nov 20, 6:45 PM" },
        { "calendar.create", R"({"title":"Trip","start":"soon","calendar":7,"alerts":[]})", "Add the event “Trip”, no alerts" },
        { "calendar.create", R"({"start":"2026-11-20T18:45:00-06:00"})", "Add the event  on Fri, Nov 20, 6:45 PM" },
        { "calendar.create", R"({"title":")" + hundred + R"(","calendar":")" + hundred + "\"}",
            "Add the event “" + std::string(80, 'x') + "” to " + std::string(60, 'x') },
        { "calendar.create", R"({"title":"Yoga","repeat":{"frequency":"weekly","interval":2,"days":["monday"]},"alerts":{"at":1}})",
            "Add the event “Yoga”, repeating every 2 weeks on Monday" },
        { "calendar.update", R"({"title":"Check-up","span":"future"})", "Change an event to “Check-up” (this and later times)" },
        { "calendar.update", R"({"span":"Future","repeat":{"frequency":"none"},"alerts":[{"before_minutes":0}]})",
            "Change an event, no longer repeating, alert at the time" },
        { "calendar.update", R"({"title":5})", "Change an event" },
        { "calendar.update", alerts(5), "Change an event, alert at the time, 10 minutes before, 20 minutes before and 2 more" },
        { "calendar.update", alerts(4), "Change an event, alert at the time, 10 minutes before, 20 minutes before and 1 more" },
        { "calendar.update", alerts(3), "Change an event, alert at the time, 10 minutes before, 20 minutes before" },
        { "calendar.update", alerts(11), "Change an event" },
        { "calendar.delete", R"({"span":"future"})", "Delete an event from this time on" },
        { "calendar.delete", R"({"span":"this"})", "Delete an event" },
        { "calendar.calendar_create", R"({"name":"Garden"})", "Add the calendar “Garden”" },
        { "calendar.calendars", "{}", "See your calendars" },
        { "calendar.list", "{}", "See your calendar events" },
        { "alarm.create", R"({"label":"Wake up","time":"6:30","days":["weekdays"]})",
            "Set the alarm “Wake up”, 6:30 AM every weekday. It rings through Silent mode and Focus." },
        { "alarm.create", R"({"time":"00:05"})", "Set the alarm “Alarm”, 12:05 AM once. It rings through Silent mode and Focus." },
        { "alarm.create", R"({"time":"25:00"})", "Set an alarm" },
        { "alarm.cancel", "{}", "Delete an alarm" },
        { "alarm.list", "{}", "See the alarms Tandrel set" },
        { "reminders.create", R"({"title":"Milk"})", "no sentence" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(described(c.kind, c.args, chicago()), c.sentence) << c.kind << " " << c.args;
}

TEST_F(AgentControlTextTest, ReadsTheSameMomentInEachZone)
{
    // Both times are in UTC: 00:45 on the 21st is still 18:45 on the 20th in Chicago, but 09:45 on
    // the 21st in Tokyo. The alert's own time has to move to the zone in the same way.
    const std::string args = R"({"title":"Call","start":"2026-11-21T00:45:00Z","alerts":[{"at":"2026-11-21T00:30:00Z"}]})";
    EXPECT_EQ(described("calendar.create", args, chicago()),
        "Add the event “Call” on Fri, Nov 20, 6:45 PM, alert at Fri, Nov 20, 6:30 PM");
    EXPECT_EQ(described("calendar.create", args, QTimeZone("Asia/Tokyo")),
        "Add the event “Call” on Sat, Nov 21, 9:45 AM, alert at Sat, Nov 21, 9:30 AM");
}

// A day alone names that day where the person is, whatever the zone; only a start that says it is
// not all day keeps its strict reading as midnight UTC.
TEST_F(AgentControlTextTest, WordsADayAloneAsThatDayInTheZone)
{
    // An "all_day" of "true" as a text is not false, so the day still starts at local midnight.
    // With a real false, midnight UTC is 6 PM the evening before in Chicago. A start with a time
    // is a moment and moves to the zone even when all day is set, hence Mar 4. Kiritimati is 14
    // hours ahead, where a UTC reading would show 2 PM.
    const struct {
        const char* args;
        QTimeZone zone;
        const char* sentence;
    } cases[] = {
        { R"({"title":"Fair","start":"2031-03-05","all_day":true})", chicago(), "Add the event “Fair” on Wed, Mar 5" },
        { R"({"title":"Fair","start":"2031-03-05"})", chicago(), "Add the event “Fair” on Wed, Mar 5, 12:00 AM" },
        { R"({"title":"Fair","start":"2031-03-05","all_day":"true"})", chicago(), "Add the event “Fair” on Wed, Mar 5, 12:00 AM" },
        { R"({"title":"Fair","start":"2031-03-05","all_day":true})", QTimeZone::utc(), "Add the event “Fair” on Wed, Mar 5" },
        { R"({"title":"Fair","start":"2031-03-05"})", QTimeZone::utc(), "Add the event “Fair” on Wed, Mar 5, 12:00 AM" },
        { R"({"title":"Fair","start":"2031-03-05"})", QTimeZone("Pacific/Kiritimati"), "Add the event “Fair” on Wed, Mar 5, 12:00 AM" },
        { R"({"title":"Fair","start":"2031-03-05","all_day":false})", chicago(), "Add the event “Fair” on Tue, Mar 4, 6:00 PM" },
        { R"({"title":"Fair","start":"2031-03-05T00:00:00Z","all_day":true})", chicago(), "Add the event “Fair” on Tue, Mar 4" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(described("calendar.create", c.args, c.zone), c.sentence) << c.args;
}

TEST_F(AgentControlTextTest, QuotesOnlyTexts)
{
    // A number and a missing key both give an empty text, so a caller can join the result without
    // checking first.
    const JSONObject args { { "title", "Dentist" }, { "name", 5 } };
    EXPECT_EQ(AgentControlText::quoted("title", args), QStringLiteral("“Dentist”"));
    EXPECT_EQ(AgentControlText::quoted("name", args), QString());
    EXPECT_EQ(AgentControlText::quoted("calendar", args), QString());
}

} // namespace
