/*
 * Runs a CalendarExecutor against an EventStore kept in a temporary folder and checks what it
 * changes, refuses, describes and reports. Some tests hand an Event straight to applyFields or
 * eventRecord. Others save one first and then send a Job through run, describe or precheck,
 * waiting on the task with awaitTask. The store is shared between test and executor, so an event
 * saved through one is found by the other. Refusals are compared as whole strings, which makes the
 * wording part of what is tested.
 */
#include "DeviceBridge/Calendar/CalendarExecutor.h"

#include "DeviceBridge/Calendar/DateWords.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "support/Await.h"
#include "support/Refusal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// An offset in the text is converted, not dropped, so expected values can be compared as UTC
// moments.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// GoogleTest builds a new fixture for each test, so calendars, events and granted access do not
// carry over from one test to the next.
class CalendarExecutorTest : public testing::Test {
protected:
    using Event = CalendarExecutor::Event;

    // A 90-minute event in Chicago.
    Event existing() const
    {
        // The event is only built here, not saved. Its start is 12:00 in Chicago, and many
        // expectations below depend on the 18:00Z start, the 90 minutes and the zone.
        Event event = store.newEvent();
        event.title = QStringLiteral("Check-up");
        event.start = utc("2026-11-20T18:00:00Z");
        event.end = utc("2026-11-20T19:30:00Z");
        event.timeZone = QStringLiteral("America/Chicago");
        event.location = QStringLiteral("Clinic");
        event.notes = QStringLiteral("bring card");
        return event;
    }
    // Takes the event by value, puts it in the default calendar and stores it. Callers must go on
    // with the returned copy, since that is the one that was given to the store and whose itemId
    // names the stored event.
    Event saved(Event event) const
    {
        event.calendarId = store.defaultCalendar()->id;
        store.save(event, EventStore::Span::thisEvent);
        return event;
    }
    Job job(const JobKind& kind, JSONObject args) const { return Job { QStringLiteral("j1"), kind, std::move(args) }; }

    // Members are constructed in this order and destroyed in reverse: the store needs the folder's
    // path and the executor needs the store, so reordering them would use a member before it
    // exists.
    QTemporaryDir folder;
    EventStore store { folder.path() };
    CalendarExecutor executor { store };
};

TEST_F(CalendarExecutorTest, AppliesTheEventFields)
{
    struct Case {
        const char* name;
        // Passed on to applyFields. When true, the loop also clears start and end, so the row has
        // to supply its own start and the end is derived from it.
        bool isNew;
        JSONObject args;
        std::function<void(const Event&)> check;
    };
    // all_day counts only as a JSON boolean. With the text "no" a day alone still makes an all-day
    // event, and with the text "yes" a start with a time still makes a timed one.
    const Case cases[] {
        { "a day alone is an all-day event ending that day", true, { { "start", "2026-11-20" } },
            [](const Event& event) {
                EXPECT_TRUE(event.allDay);
                // An all-day event that lasts one day has equal start and end; the end is not the
                // following midnight.
                EXPECT_EQ(event.end, event.start);
            } },
        { "a time lasts an hour", true, { { "start", "2026-11-20T18:45:00-06:00" } },
            [](const Event& event) {
                EXPECT_FALSE(event.allDay);
                // 18:45 at -06:00 is 00:45Z on the 21st, and the default hour makes the end
                // 01:45Z.
                EXPECT_EQ(event.end, utc("2026-11-21T01:45:00Z"));
            } },
        { "a new start keeps the old length", false, { { "start", "2026-11-22T10:00:00Z" } },
            [](const Event& event) { EXPECT_EQ(event.end, utc("2026-11-22T11:30:00Z")); } },
        { "a day alone with all_day false is midnight UTC", false, { { "start", "2026-11-22" }, { "all_day", false } },
            [](const Event& event) {
                EXPECT_FALSE(event.allDay);
                // The event's Chicago zone is not used here: with all_day explicitly false, the
                // day is read as 00:00Z.
                EXPECT_EQ(event.start, utc("2026-11-22T00:00:00Z"));
            } },
        { "a day alone on an all-day event is that day in its zone", false,
            { { "all_day", true }, { "start", "2026-11-22" } },
            [](const Event& event) {
                EXPECT_TRUE(event.allDay);
                // Midnight on 22 November in Chicago is 06:00Z, because the zone is six hours
                // behind UTC then. Compare the row with all_day false, where the same text gives
                // 00:00Z.
                EXPECT_EQ(event.start, utc("2026-11-22T06:00:00Z"));
            } },
        { "all_day as text leaves a day alone all-day", false, { { "start", "2026-11-22" }, { "all_day", "no" } },
            [](const Event& event) { EXPECT_TRUE(event.allDay); } },
        { "all_day as text changes nothing for a time", false,
            { { "start", "2026-11-22T10:00:00Z" }, { "all_day", "yes" } },
            [](const Event& event) { EXPECT_FALSE(event.allDay); } },
        { "null location clears it, null location_geo changes nothing", false,
            { { "location", nullptr }, { "location_geo", nullptr } },
            [](const Event& event) {
                // The two nulls act differently: location is emptied, whereas location_geo is
                // passed over and the event, which had no point, still has none.
                EXPECT_FALSE(event.location);
                EXPECT_FALSE(event.structuredLocation);
            } },
        { "a point without a place text is titled Location", false,
            { { "location", nullptr },
                { "location_geo", JSONObject { { "lat", 41.88 }, { "lon", -87.63 }, { "radius_m", 5 } } } },
            [](const Event& event) {
                // The same arguments clear the "Clinic" text, so no place text is left to title
                // the point and the fallback is used.
                EXPECT_EQ(event.structuredLocation->title, QStringLiteral("Location"));
                EXPECT_EQ(event.structuredLocation->radius, 5);
            } },
        { "notes of another type clear them", false, { { "notes", 42 } },
            [](const Event& event) { EXPECT_FALSE(event.notes); } },
        { "an empty title empties it on update", false, { { "title", "" } },
            [](const Event& event) { EXPECT_EQ(event.title, QString()); } },
        { "the title is not an event field on create", true, { { "title", "Other" } },
            [](const Event& event) { EXPECT_EQ(event.title, QStringLiteral("Check-up")); } },
    };
    for (const Case& test : cases) {
        // Each row starts from its own event, so a field changed by one row cannot reach the next.
        Event event = existing();
        if (test.isNew) {
            event.start.reset();
            event.end.reset();
        }
        EXPECT_EQ(refusal([&] { executor.applyFields(test.args, event, test.isNew); }), "no refusal") << test.name;
        test.check(event);
    }
}

TEST_F(CalendarExecutorTest, RefusesTheFirstBadField)
{
    struct Case {
        const char* name;
        JSONObject args;
        const char* message;
    };
    // The first row has two faults and expects the message about the zone, which fixes the order:
    // time_zone is checked before start. The row with an early end gives no start, so its end is
    // compared with the one the event already has, 20 November.
    const Case cases[] {
        { "a bad zone before a bad start", { { "time_zone", "Mars/Olympus" }, { "start", "soon" } },
            "\"time_zone\" must be a time zone name like America/Chicago." },
        { "a bad end", { { "end", "later" } }, "\"end\" must be a date and time like 2026-11-20T19:45:00-06:00." },
        { "an end before the start", { { "end", "2026-11-19T00:00:00Z" } }, "\"end\" is before \"start\"." },
        { "a point off the globe", { { "location_geo", JSONObject { { "lat", 91 }, { "lon", 0 } } } },
            "\"location_geo\" needs \"lat\" (-90 to 90) and \"lon\" (-180 to 180)." },
        { "a link", { { "url", "ftp://x" } }, "\"url\" must be an http or https link." },
    };
    for (const Case& test : cases) {
        Event event = existing();
        EXPECT_EQ(refusal([&] { executor.applyFields(test.args, event, false); }), invalidInput(test.message))
            << test.name;
    }
}

// A date that a zone moves past the years 1-9999 could not be stored: every date a calendar job
// takes refuses it as no date, before anything is saved.
TEST_F(CalendarExecutorTest, RefusesADateOutsideTheYearsOneToNineThousandNineHundredNinetyNine)
{
    // This stored event is the control: after each refused job it must still be the only event and
    // keep its start.
    const Event event = saved(existing());
    // The text itself stays in year 9999, but in UTC it is 05:00 on 1 January 10000.
    const QString late = QStringLiteral("9999-12-31T23:00:00-06:00");
    // The opposite edge: 00:30 at +01:00 is 23:30 UTC on the day before year 1 begins.
    const QString early = QStringLiteral("0001-01-01T00:30:00+01:00");
    // Each job is valid apart from one date, so the message shows which field was refused. In the
    // row for a new end, the start at 20:00Z is still inside year 9999 and passes.
    const struct {
        const char* name;
        JobKind kind;
        JSONObject args;
        const char* message;
    } cases[] = {
        { "a new event's start", JobKind::calendarCreate, { { "title", "Late" }, { "start", late } },
            "\"start\" is required (a date and time like 2026-11-20T18:45:00-06:00, or a day for an all-day event)." },
        { "a new event's end", JobKind::calendarCreate,
            { { "title", "Late" }, { "start", "9999-12-31T20:00:00Z" }, { "end", late } },
            "\"end\" must be a date and time like 2026-11-20T19:45:00-06:00." },
        { "an alert", JobKind::calendarCreate,
            { { "title", "Late" }, { "start", "2026-11-20T18:00:00Z" }, { "alerts", JSONArray { JSONObject { { "at", late } } } } },
            "\"at\" in an alert must be a date and time like 2026-11-20T18:45:00-06:00." },
        { "a changed start", JobKind::calendarUpdate, { { "id", event.itemId }, { "start", early } },
            "\"start\" must be a date and time like 2026-11-20T18:45:00-06:00." },
    };
    for (const auto& row : cases) {
        EXPECT_EQ(refusal([&] { awaitTask(executor.run(job(row.kind, row.args))); }), invalidInput(row.message)) << row.name;
        // The window spans the whole permitted range, so an event saved by mistake near either
        // edge would be counted too.
        const QList<Event> stored = store.events(utc("0001-01-01T00:00:00Z"), utc("9999-12-31T23:59:59Z"), std::nullopt);
        // Stops the test on a wrong count, because front() on an empty list is undefined.
        ASSERT_EQ(stored.size(), 1) << row.name;
        // Matters most for the update row, where the count would stay at one even if the start had
        // been changed.
        EXPECT_EQ(stored.front().start, event.start) << row.name;
    }
}

TEST_F(CalendarExecutorTest, DescribesTheEventAnUpdateOrDeleteFinds)
{
    const Event event = saved(existing());
    // The descriptions use the system's zone, so the expected words are worked out at run time
    // instead of being written down for one zone.
    const QString when = DateWords::shortForm(*event.start, QTimeZone::systemTimeZone());
    const auto describe = [&](const JobKind& kind, JSONObject args) {
        return awaitTask(executor.describe(job(kind, std::move(args))));
    };
    EXPECT_EQ(describe(JobKind::calendarDelete, { { "id", event.itemId } }), "Delete “Check-up” on " + when);
    // A span of "future" changes the wording from "on" a date to "from" a date "on", so the user
    // sees that later occurrences go as well.
    EXPECT_EQ(describe(JobKind::calendarDelete, { { "id", event.itemId }, { "span", "future" } }),
        "Delete “Check-up” from " + when + " on");
    EXPECT_EQ(describe(JobKind::calendarUpdate, { { "id", event.itemId }, { "title", "Dentist" } }),
        "Change “Check-up” on " + when + " to “Dentist”");
    // An id that finds nothing is no refusal when describing: the text falls back to "an event"
    // and leaves out the date.
    EXPECT_EQ(describe(JobKind::calendarUpdate, { { "id", "nowhere" }, { "title", "Dentist" } }),
        "Change an event to “Dentist”");
}

TEST_F(CalendarExecutorTest, AnotherKindIsNotDoneHere)
{
    EXPECT_EQ(refusal([&] { awaitTask(executor.run(job(JobKind::remindersList, {}))); }),
        "unsupported: This device can't do “reminders.list”.");
    // Must come before requestAccess: the fixture's store starts without access, and precheck
    // reports that as permission_needed. Once access is granted, the same job passes.
    EXPECT_EQ(refusal([&] { awaitTask(executor.precheck(job(JobKind::calendarList, {}))); }),
        "permission_needed: Tandrel doesn't have access to Calendar on this device. The user can allow it in the app "
        "(or in "
        "Settings, Privacy, Calendars).");
    EXPECT_TRUE(awaitTask(executor.requestAccess()));
    EXPECT_EQ(refusal([&] { awaitTask(executor.precheck(job(JobKind::calendarList, {}))); }), "no refusal");
}

TEST_F(CalendarExecutorTest, RecordsCarryEveryField)
{
    Event event = existing();
    event.externalId = QStringLiteral("uid-1");
    // Goes 100 characters over the limit checked below, just as the 150 attendees go 50 over
    // theirs, so both cuts are seen.
    event.notes = QString(2100, 'n');
    // Only the first guest has a mail address and a status with a name, 2; the rest have a "tel:"
    // address and 9, which has none.
    for (int n = 0; n < 150; ++n)
        event.attendees << EventStore::Attendee { QStringLiteral("Guest"), n == 0 ? "MAILTO:Ann@Example.com" : "tel:1",
            n == 0 ? 2 : 9 };
    event.structuredLocation = EventStore::StructuredLocation { QStringLiteral("Clinic"),
        EventStore::StructuredLocation::Point { 41.5, -87.5 }, 100 };
    event = saved(event);
    const JSONValue record = executor.eventRecord(event);
    EXPECT_EQ(record["uid"], JSONValue("uid-1"));
    EXPECT_EQ(record["externalId"], JSONValue("uid-1"));
    EXPECT_EQ(record["calendar"], JSONValue("Calendar"));
    EXPECT_EQ(record["notes"]->string()->size(), 2000);
    EXPECT_EQ(record["attendees"]->array()->size(), 100u);
    // The mailto prefix is recognised in capitals and removed, while the address keeps its own
    // letter case.
    EXPECT_EQ(JSCompatibleJSON::utf8((*record["attendees"]->array())[0]),
        R"({"email":"Ann@Example.com","name":"Guest","status":"accepted"})");
    // An address that is not mailto gives an explicit null, not the "tel:" text.
    EXPECT_EQ((*record["attendees"]->array())[1]["email"], JSONValue(jsonNull));
    EXPECT_EQ((*record["attendees"]->array())[1]["status"], JSONValue("unknown"));
    // The point alone is written: the radius of 100 and the title set above do not appear.
    EXPECT_EQ(JSCompatibleJSON::utf8(*record["location_geo"]), R"({"lat":41.5,"lon":-87.5})");
    EXPECT_EQ(record["availability"], JSONValue("busy"));
    // Colour components run from 0 to 1, so 1 becomes FF.
    EXPECT_EQ(CalendarExecutor::hexColor(EventStore::Color { 1, 0, 0 }), QStringLiteral("#FF0000"));
    EXPECT_EQ(CalendarExecutor::hexColor(std::nullopt), std::nullopt);
}

TEST_F(CalendarExecutorTest, FindsACalendarByIdBeforeTitle)
{
    // Saving fills in the id of the calendar passed to it. The next calendar depends on that, as
    // it takes this id for its title.
    EventStore::Calendar trick { {}, QStringLiteral("x"), true, store.sources().front().id };
    store.saveCalendar(trick);
    EventStore::Calendar named { {}, trick.id, false, store.sources().front().id };
    store.saveCalendar(named);
    // The text now matches one calendar by id and another by title, and the id has to win.
    EXPECT_EQ(executor.calendarNamed(trick.id).id, trick.id);
    EXPECT_EQ(executor.calendarNamed(QStringLiteral("CALENDAR")).title, QStringLiteral("Calendar"));
    // The message lists titles, so the last entry is the title of the second calendar, which
    // happens to be the first one's id.
    EXPECT_EQ(refusal([&] { executor.calendarNamed(QStringLiteral("Work")); }),
        "not_found: No calendar named “Work”. Calendars: Calendar, x, " + trick.id.toStdString() + ".");
}

} // namespace
