/*
 * Runs the device program with its Calendar service and sends it calendar jobs over a link,
 * checking times, zones, repeats, limits and refusals. A test either starts with the store the
 * program makes for itself or writes calendar.json first, which must happen before startLinked().
 * The helpers build on ask(): result() expects success, refusal() gives the error as text, and
 * titles() and starts() list a window in the order the program returns it. Much of what is checked
 * is the state after a job, listed again, since a refused job must leave the events as they were.
 */
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "HeadlessHarness.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The ID of the one calendar in a store the program makes itself. It has to be fixed, as the test
// compares the whole answer.
const char* const freshCalendar = "6C2B0E55-3D0A-4B8E-9E55-1C0A51D00002";

// The device program with the Calendar service on, paired and linked to the service.
class CalendarEndToEndTest : public HeadlessHarness {
protected:
    CalendarEndToEndTest() { serveDevice(); }

    // Starts the program paired and waits for its hello. Passing an empty list leaves Calendar
    // off.
    void startLinked(const QStringList& switches = { "--on", "calendar" })
    {
        start(QStringList { "--pair", "ABCD-2345", "--name", "Studio" } + switches);
        ASSERT_TRUE(link.hello()) << errors.constData();
    }

    // Ends the program and starts it again on the same home folder, so what a test sees afterwards
    // was read back from disk.
    void restart()
    {
        program.terminate();
        // The old process must be gone before the new one starts, or both could use the same
        // store.
        ASSERT_TRUE(program.waitForFinished(30'000));
        // The peer keeps the links of the first run, so the new one shows as a higher count.
        // Waiting for its first text as well makes sure that jobs can be sent.
        const size_t before = link.peer.links().size();
        // Secrets live in memory here, so the program pairs again.
        start({ "--pair", "ABCD-2345", "--name", "Studio", "--on", "calendar" });
        ASSERT_TRUE(waitUntil([&] { return link.peer.links().size() > before && !link.peer.last().texts.empty(); }))
            << errors.constData();
    }

    // The job's whole answer; "ok" false shows the error.
    JSONValue ask(const QString& kind, JSONObject args)
    {
        const QString id = QStringLiteral("job-%1").arg(++jobs);
        const auto answer = link.ask(id, kind, std::move(args), true);
        EXPECT_TRUE(answer) << errors.constData();
        return answer ? *answer : JSONValue();
    }
    // Gives the result of a job that must succeed. On failure the test is marked failed and the
    // caller goes on with null, which field() turns into its placeholder.
    JSONValue result(const QString& kind, JSONObject args)
    {
        const JSONValue answer = ask(kind, std::move(args));
        EXPECT_EQ(answer["ok"], JSONValue(true)) << JSCompatibleJSON::utf8(answer).constData();
        return answer["result"].value_or(JSONValue());
    }
    std::string refusal(const QString& kind, JSONObject args) { return outcome(ask(kind, std::move(args))); }

    // Gives a text entry of a record. A missing entry or another type gives a placeholder that no
    // test expects, so the comparison fails with a readable message.
    static QString field(const JSONValue& record, const char* key)
    {
        const auto value = record[key];
        return value && value->string() ? *value->string() : QStringLiteral("(not a text)");
    }
    QStringList starts(JSONObject window)
    {
        // The events' start times in the order of the answer, so a test checks the sorting along
        // with the times.
        QStringList found;
        const JSONValue listed = result("calendar.list", std::move(window))["events"].value_or(JSONArray {});
        for (const JSONValue& event : *listed.array())
            found << field(event, "start");
        return found;
    }
    QStringList titles(JSONObject window)
    {
        QStringList found;
        const JSONValue listed = result("calendar.list", std::move(window))["events"].value_or(JSONArray {});
        for (const JSONValue& event : *listed.array())
            found << field(event, "title");
        return found;
    }

    // A store the test writes, with access already granted.
    void writeStore(JSONArray calendars, JSONArray events, JSONArray sources = {})
    {
        // Without sources of its own a test gets one iCloud account, the one that calendar()
        // refers to.
        if (sources.empty())
            sources.push_back(JSONObject { { "id", "src-icloud" }, { "title", "iCloud" }, { "type", 2 } });
        // The default calendar is always "home", so the calendars passed in must include one with
        // that id.
        const JSONObject store { { "access", JSONObject { { "events", 3 } } }, { "sources", std::move(sources) },
            { "calendars", std::move(calendars) }, { "defaultCalendar", "home" }, { "events", std::move(events) } };
        // The program hasn't run yet, so its folder may not exist.
        QDir().mkpath(home.filePath(".local/share/tandrel-platform"));
        writeFile(
            home.filePath(".local/share/tandrel-platform/calendar.json"), JSCompatibleJSON::utf8(JSONValue(store)));
    }
    static JSONObject calendar(const char* id, const char* title, bool writable)
    {
        return { { "id", id }, { "title", title }, { "allowsChanges", writable }, { "source", "src-icloud" } };
    }
    // An event in UTC whose title is its id, which makes lists easy to read. Tests add repeats,
    // notes or an external id to the object afterwards.
    static JSONObject event(const char* id, const char* calendar, const char* start, const char* end)
    {
        return { { "id", id }, { "eventId", QString("ev-") + id }, { "title", id }, { "calendar", calendar },
            { "start", start }, { "end", end }, { "timeZone", "UTC" } };
    }

    JobLink link { service };
    int jobs = 0;
};

} // namespace

TEST_F(CalendarEndToEndTest, WithoutTheSwitchEveryCalendarJobGetsTheGateText)
{
    startLinked({});
    EXPECT_FALSE(link.capabilities().contains("calendar"));
    EXPECT_EQ(refusal("calendar.calendars", {}),
        failure("Calendar is turned off in the Tandrel app on this device. Only the user can turn it on there.",
            "blocked"));
}

TEST_F(CalendarEndToEndTest, MakesEventsThatSurviveARestart)
{
    // Set before the start, because the program takes its zone from its surroundings when it comes
    // up.
    timeZone = "America/Chicago";
    startLinked();
    EXPECT_TRUE(link.capabilities().contains("calendar.calendar_create"))
        << link.capabilities().join(' ').toStdString();

    EXPECT_EQ(outcome(ask("calendar.calendars", {})),
        success({ { "calendars",
            JSONArray { JSONObject { { "id", freshCalendar }, { "name", "Calendar" }, { "writable", true },
                { "source", "iCloud" }, { "isDefault", true }, { "kind", "synced" } } } } }));

    const JSONValue dentist
        = result("calendar.create", { { "title", "Dentist" }, { "start", "2031-03-03T18:45:00.250-06:00" } });
    // 18:45 at six hours behind UTC is 00:45 on the next day. The quarter second is dropped, and
    // without an end the event lasts one hour, to 01:45.
    EXPECT_EQ(field(dentist, "start"), "2031-03-04T00:45:00Z");
    EXPECT_EQ(field(dentist, "end"), "2031-03-04T01:45:00Z");
    EXPECT_EQ(field(dentist, "occurrence"), "2031-03-04T00:45:00Z");
    EXPECT_EQ(field(dentist, "time_zone"), "America/Chicago") << "a new event starts in the device's zone";
    EXPECT_EQ(field(dentist, "route"), "device_eventkit");

    // A day alone is that day here, not the day before, which midnight UTC is in Chicago.
    const JSONValue holiday = result("calendar.create", { { "title", "Holiday" }, { "start", "2031-03-05" } });
    EXPECT_EQ(holiday["all_day"], JSONValue(true));
    EXPECT_EQ(field(holiday, "start"), "2031-03-05");
    EXPECT_EQ(field(holiday, "end"), "2031-03-05");
    // With "all_day" false the same date becomes a time, and that is midnight UTC and not midnight
    // in Chicago, which would be 06:00Z.
    const JSONValue timed
        = result("calendar.create", { { "title", "Timed" }, { "start", "2031-03-05" }, { "all_day", false } });
    EXPECT_EQ(timed["all_day"], JSONValue(false));
    EXPECT_EQ(field(timed, "start"), "2031-03-05T00:00:00Z");

    const QString id = field(dentist, "id");
    // Makes the event 90 minutes long, from 00:45 to 02:15, so that the next update can't pass by
    // falling back to the default hour. That update moves just the start to 10:00, and the end
    // follows to 11:30.
    result("calendar.update", { { "id", id }, { "end", "2031-03-04T02:15:00.250Z" } });
    const JSONValue moved = result("calendar.update", { { "id", id }, { "start", "2031-03-06T10:00:00Z" } });
    EXPECT_EQ(field(moved, "end"), "2031-03-06T11:30:00Z") << "the event keeps its 90 minutes";

    // The title is valid and the availability isn't. The update must be refused as a whole, so
    // "Never" may not turn up in the list below.
    EXPECT_EQ(refusal("calendar.update", { { "id", id }, { "title", "Never" }, { "availability", "maybe" } }),
        failure("\"availability\" is busy, free, tentative or unavailable.", "invalid_input"));

    const JSONObject march { { "start", "2031-03-01T00:00:00Z" }, { "end", "2031-03-31T00:00:00Z" } };
    const QStringList before = titles(march);
    // Earliest first: Timed at 00:00Z on the 5th, Holiday from midnight in Chicago, which is
    // 06:00Z that day, and Dentist on the 6th.
    EXPECT_EQ(before, (QStringList { "Timed", "Holiday", "Dentist" }));
    restart();
    EXPECT_EQ(titles(march), before) << "a refused update saved nothing, and the events outlive the program";
}

TEST_F(CalendarEndToEndTest, ADayAloneInTheEventsOwnZoneNamesThatDay)
{
    startLinked();
    // Read as midnight UTC, the date would fall on the evening of 4 March in Chicago. The zone
    // given with the event has to decide which day is meant.
    const JSONValue event = result(
        "calendar.create", { { "title", "Fair" }, { "start", "2031-03-05" }, { "time_zone", "America/Chicago" } });
    EXPECT_EQ(field(event, "start"), "2031-03-05");
    EXPECT_EQ(field(event, "time_zone"), "America/Chicago");
}

TEST_F(CalendarEndToEndTest, ListsAWindowWithItsLimitsAndQuery)
{
    // An hour ahead, so the first event can't slip into the past while the program starts, and all
    // 501 stay well inside the default window: the last begins 500 minutes later.
    const QDateTime soon = QDateTime::currentDateTimeUtc().addSecs(3600);
    JSONArray events;
    // One more event than the highest limit of 500, so even the longest list is cut short.
    for (int n = 0; n < 501; ++n) {
        JSONObject one = event("x", "home", "", "");
        one["id"] = QString("e%1").arg(n);
        one["eventId"] = QString("ev%1").arg(n);
        // Events 7, 8 and 9 hold the searched word in the title, the location and the notes, in
        // different cases, so the query has to look in all three.
        one["title"] = n == 7 ? "Lunch with the BOARD" : "filler";
        one["start"] = soon.addSecs(n * 60).toString(Qt::ISODateWithMs);
        one["end"] = soon.addSecs(n * 60 + 30).toString(Qt::ISODateWithMs);
        if (n == 8)
            one["location"] = "boardroom";
        if (n == 9)
            one["notes"] = "ask the board";
        events.push_back(one);
    }
    // Eight days after the others begin, which is past the seven days listed by default.
    JSONObject later = event("later", "home", "", "");
    later["start"] = soon.addDays(8).toString(Qt::ISODateWithMs);
    later["end"] = soon.addDays(8).addSecs(60).toString(Qt::ISODateWithMs);
    events.push_back(later);
    writeStore({ calendar("home", "Home", true) }, std::move(events));
    startLinked();

    const JSONValue defaults = result("calendar.list", {});
    EXPECT_EQ(defaults["events"]->array()->size(), 200u) << "from now for 7 days, 200 at most";
    EXPECT_EQ(defaults["truncated"], JSONValue(true));
    // A limit of 0 is raised to 1, and one of 1000 is lowered to 500 further down.
    const JSONValue one = result("calendar.list", { { "limit", 0 } });
    EXPECT_EQ(one["events"]->array()->size(), 1u);
    EXPECT_EQ(field(one["events"]->array()->front(), "id"), "e0") << "earliest first";
    const JSONValue most = result("calendar.list", { { "limit", 1000 } });
    EXPECT_EQ(most["events"]->array()->size(), 500u);
    EXPECT_EQ(most["truncated"], JSONValue(true));

    const JSONValue board = result("calendar.list", { { "query", "BOARD" } });
    const JSONValue matches = board["events"].value_or(JSONArray {});
    QStringList ids;
    for (const JSONValue& found : *matches.array())
        ids << field(found, "id");
    EXPECT_EQ(ids, (QStringList { "e7", "e8", "e9" }));
    // Three matches fit the limit. What counts is the number of matches, not the 498 other events
    // in the window.
    EXPECT_EQ(board["truncated"], JSONValue(false));

    // No start is given, so it is the current time, which lies after this end.
    EXPECT_EQ(refusal("calendar.list", { { "end", "2001-01-01" } }),
        failure("\"end\" must be after \"start\".", "invalid_input"));
    // From 1 January 2031 to 3 January 2032 is 367 days, one too many.
    EXPECT_EQ(refusal("calendar.list", { { "start", "2031-01-01" }, { "end", "2032-01-03" } }),
        failure("List at most 366 days at a time.", "invalid_input"));
}

TEST_F(CalendarEndToEndTest, AWeeklySeriesKeepsItsWallTimeAcrossTheClockChange)
{
    timeZone = "America/Chicago";
    startLinked();
    result("calendar.create",
        { { "title", "Standup" }, { "start", "2031-03-03T09:00:00-06:00" },
            { "repeat", JSONObject { { "frequency", "weekly" }, { "count", 3 } } } });
    // 09:00 in Chicago is 15:00Z in winter time. The clocks go forward on 9 March 2031, so the
    // second and third meetings are at 14:00Z. Adding seven times 24 hours would give 15:00Z for
    // all three.
    EXPECT_EQ(starts({ { "start", "2031-03-01T00:00:00Z" }, { "end", "2031-04-01T00:00:00Z" } }),
        (QStringList { "2031-03-03T15:00:00Z", "2031-03-10T14:00:00Z", "2031-03-17T14:00:00Z" }));
}

TEST_F(CalendarEndToEndTest, ChangesAndDeletesOccurrencesOfASeries)
{
    startLinked();
    // Six Mondays, from 5 May to 9 June. The jobs below change or delete parts of this series, so
    // their order matters.
    const JSONValue series = result("calendar.create",
        { { "title", "Yoga" }, { "start", "2031-05-05T18:00:00Z" },
            { "repeat", JSONObject { { "frequency", "weekly" }, { "count", 6 } } } });
    const QString id = field(series, "id");
    const JSONObject may { { "start", "2031-05-01T00:00:00Z" }, { "end", "2031-07-01T00:00:00Z" } };

    // Splits the series at its fourth occurrence: 5, 12 and 19 May keep the old id, while 26 May,
    // 2 June and 9 June go to a new one.
    const JSONValue later = result("calendar.update",
        { { "id", id }, { "occurrence", "2031-05-26T18:00:00Z" }, { "span", "future" }, { "title", "Pilates" } });
    EXPECT_NE(field(later, "id"), id) << "the later part is a series of its own";
    // The occurrence is matched by the minute: 18:00:59 still names the one at 18:00:00, while
    // 18:01:00 is refused further down.
    const JSONValue alone = result("calendar.update",
        { { "id", id }, { "occurrence", "2031-05-12T18:00:59Z" }, { "span", "this" }, { "title", "Yoga outside" } });
    EXPECT_EQ(field(alone, "id"), id);
    EXPECT_EQ(field(alone, "occurrence"), "2031-05-12T18:00:00Z");
    EXPECT_EQ(titles(may), (QStringList { "Yoga", "Yoga outside", "Yoga", "Pilates", "Pilates", "Pilates" }));
    // Both updates changed titles alone, so the six times are those of the original series.
    EXPECT_EQ(starts(may),
        (QStringList { "2031-05-05T18:00:00Z", "2031-05-12T18:00:00Z", "2031-05-19T18:00:00Z", "2031-05-26T18:00:00Z",
            "2031-06-02T18:00:00Z", "2031-06-09T18:00:00Z" }));

    EXPECT_EQ(refusal("calendar.delete", { { "id", id }, { "occurrence", "2031-05-19T18:01:00Z" } }),
        failure("That event has no occurrence starting at the time given in \"occurrence\".", "not_found"));
    // An unreadable occurrence would otherwise name the whole series.
    EXPECT_EQ(refusal("calendar.delete", { { "id", id }, { "occurrence", "next week" }, { "span", "future" } }),
        failure("\"occurrence\" must be a date and time like 2026-11-20T18:45:00-06:00.", "invalid_input"));
    // Neither refused delete took anything away.
    EXPECT_EQ(titles(may).size(), 6);

    // No span is given, and the answer shows that "this" is the default: one occurrence goes, not
    // the series.
    const JSONValue deleted = result("calendar.delete", { { "id", id }, { "occurrence", "2031-05-19T18:00:00Z" } });
    // result() has taken the answer apart, so it is put back into the form outcome() reads, and
    // the whole answer can be compared.
    EXPECT_EQ(outcome(JSONValue(JSONObject { { "ok", true }, { "result", deleted } })),
        success({ { "deleted", true }, { "title", "Yoga" }, { "occurrence", "2031-05-19T18:00:00Z" },
            { "span", "this" }, { "route", "device_eventkit" } }));
    // The third Yoga, on 19 May, is gone. The Pilates events are a separate series and stay.
    EXPECT_EQ(titles(may), (QStringList { "Yoga", "Yoga outside", "Pilates", "Pilates", "Pilates" }));
}

TEST_F(CalendarEndToEndTest, RefusesWhatAReadOnlyCalendarOrASharedIdForbids)
{
    // The same invite in two calendars: separate ids, one shared external id.
    JSONObject invite = event("invite-home", "home", "2031-06-01T10:00:00Z", "2031-06-01T11:00:00Z");
    invite["externalId"] = "shared-invite";
    JSONObject copy = event("invite-work", "work", "2031-06-01T10:00:00Z", "2031-06-01T11:00:00Z");
    copy["externalId"] = "shared-invite";
    JSONObject series = event("series", "home", "2031-06-02T10:00:00Z", "2031-06-02T11:00:00Z");
    series["externalId"] = "series-uid";
    // Repeats daily for three days, 2 to 4 June.
    series["rules"] = JSONArray { JSONObject { { "frequency", 0 }, { "interval", 1 }, { "count", 3 } } };
    // Takes the 10:00 occurrence of 3 June out of the series; the detached event below stands in
    // for it at 12:00.
    series["exceptions"] = JSONArray { "2031-06-03T10:00:00.000Z" };
    // Shares both ids with the series. What sets it apart is the detached mark and the occurrence
    // date, which names the place in the series it came from.
    JSONObject detached = event("series", "home", "2031-06-03T12:00:00Z", "2031-06-03T13:00:00Z");
    detached["externalId"] = "series-uid";
    detached["detached"] = true;
    detached["occurrenceDate"] = "2031-06-03T10:00:00.000Z";
    writeStore(
        { calendar("home", "Home", true), calendar("holidays", "Holidays", false), calendar("work", "Work", true) },
        { invite, copy, series, detached, event("fixed", "holidays", "2031-06-05T10:00:00Z", "2031-06-05T11:00:00Z") });
    startLinked();

    // The span is wrong too, but the calendar is checked first, so the answer is about the
    // read-only calendar.
    EXPECT_EQ(refusal("calendar.delete", { { "id", "fixed" }, { "span", "sideways" } }),
        failure("That event's calendar can't be changed (it is read-only or a subscription).", "not_allowed"));
    // The event's own calendar can be changed here; the one it would move to can't, and the
    // refusal is the same.
    EXPECT_EQ(refusal("calendar.update", { { "id", "invite-home" }, { "calendar", "Holidays" } }),
        failure("That event's calendar can't be changed (it is read-only or a subscription).", "not_allowed"));
    // The executor's test passes on the new calendar; the store still refuses the old one.
    EXPECT_EQ(refusal("calendar.update", { { "id", "fixed" }, { "calendar", "Home" } }),
        failure("The device could not do it: The calendar “Holidays” is read-only.", "failed"));
    // Lists the read-only calendar again to show that the refused move wasn't half done.
    const JSONValue holidays
        = result("calendar.list", { { "start", "2031-06-05T00:00:00Z" }, { "calendar", "Holidays" } });
    EXPECT_EQ(field(holidays["events"]->array()->front(), "id"), "fixed") << "the event stays where it was";

    // An external id may be used as the id, but this one fits events in two calendars, so the
    // program asks for the device id and doesn't pick one.
    EXPECT_EQ(refusal("calendar.update", { { "id", "shared-invite" }, { "title", "Mine" } }),
        failure("More than one event on this device has that id (the same invite in more than one calendar). List "
                "events again "
                "with calendar_list_events and use the device id.",
            "invalid_input"));
    // This external id also fits two entries, but they are one series and its detached occurrence,
    // so there is an answer. The start on 2 June confirms it; the detached one begins on 3 June.
    const JSONValue chosen = result("calendar.update", { { "id", "series-uid" }, { "notes", "bring water" } });
    EXPECT_EQ(field(chosen, "id"), "series") << "the series, not its detached occurrence";
    EXPECT_EQ(field(chosen, "start"), "2031-06-02T10:00:00Z");
}

TEST_F(CalendarEndToEndTest, MakesACalendarInTheICloudAccountOnce)
{
    startLinked();
    // The spaces around the name are removed before the calendar is made.
    const JSONValue made = result("calendar.calendar_create", { { "name", "  Family  " }, { "color", "#FF0000" } });
    EXPECT_EQ(made["created"], JSONValue(true));
    EXPECT_EQ(field(made["calendar"].value_or(JSONValue()), "name"), "Family");
    EXPECT_EQ(field(made["calendar"].value_or(JSONValue()), "color"), "#FF0000");
    // The name is compared without regard to case, so "FAMILY" finds the calendar just made.
    // Nothing is created and the new colour is ignored.
    const JSONValue again = result("calendar.calendar_create", { { "name", "FAMILY" }, { "color", "#00FF00" } });
    EXPECT_EQ(again["created"], JSONValue(false));
    EXPECT_EQ(field(again["calendar"].value_or(JSONValue()), "color"), "#FF0000")
        << "an existing calendar keeps its colour";
    // The calendar a new store comes with and Family, so the second call added none.
    EXPECT_EQ(result("calendar.calendars", {})["calendars"]->array()->size(), 2u);
}

TEST_F(CalendarEndToEndTest, WithoutAnICloudAccountNoCalendarIsMade)
{
    // Passes a source of its own, so writeStore() doesn't add the iCloud account.
    writeStore({ calendar("home", "Home", true) }, {},
        { JSONObject { { "id", "src-local" }, { "title", "On My Mac" }, { "type", 0 } } });
    startLinked();
    const std::string answer = refusal("calendar.calendar_create", { { "name", "Family" } });
    // Looks for two parts of the answer and not its full wording: the name of the account that is
    // there, and the error code.
    EXPECT_NE(answer.find("On My Mac"), std::string::npos) << answer;
    EXPECT_NE(answer.find("not_found"), std::string::npos) << answer;
}
