/*
 * Runs the device program with a file-based store of reminders and checks the answers it sends
 * back for reminder jobs. A test may write the store first, then starts and links the program,
 * then sends jobs through the link and compares the answers as JSON text. Jobs in one test act on
 * the same store, so later expectations build on earlier changes and the order of the calls
 * matters. The checks cover the service's switch, due dates and their alarms, listing, finding by
 * id, completing, deleting, and jobs not marked to run unasked.
 */
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/JobResult.h"
#include "HeadlessHarness.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The id of the single list the program reports when a test writes no store of its own.
const char* const freshList = "6C2B0E55-3D0A-4B8E-9E55-1C0A51D00003";

// The device program with the Reminders service on, paired and linked to the service.
class RemindersEndToEndTest : public HeadlessHarness {
protected:
    // The link member is already built when this body runs, because members are initialised before
    // it.
    RemindersEndToEndTest() { serveDevice(); }

    // Pass an empty list to start with the service off. A failed assertion here leaves only this
    // helper, so the calling test goes on and its later jobs fail too.
    void startLinked(const QStringList& switches = { "--on", "reminders" })
    {
        start(QStringList { "--pair", "ABCD-2345", "--name", "Studio" } + switches);
        ASSERT_TRUE(link.hello()) << errors.constData();
    }

    // Numbers the jobs job-1, job-2 and so on, so no two in a test share an id. A missing answer
    // is recorded as a failure with the program's error output, and a default value is returned so
    // the test can go on.
    JSONValue ask(const QString& kind, JSONObject args, bool autonomous = true)
    {
        const QString id = QStringLiteral("job-%1").arg(++jobs);
        const auto answer = link.ask(id, kind, std::move(args), autonomous);
        EXPECT_TRUE(answer) << errors.constData();
        return answer ? *answer : JSONValue();
    }
    // For jobs that must succeed: a refused job fails the test here and prints the whole answer,
    // which tells more than the later mismatch on a missing field.
    JSONValue result(const QString& kind, JSONObject args)
    {
        const JSONValue answer = ask(kind, std::move(args));
        EXPECT_EQ(answer["ok"], JSONValue(true)) << JSCompatibleJSON::utf8(answer).constData();
        return answer["result"].value_or(JSONValue());
    }
    // Gives the answer in the same text form that failure() builds, so message and code are
    // compared together.
    std::string refusal(const QString& kind, JSONObject args) { return outcome(ask(kind, std::move(args))); }
    // Keeps a missing key apart from a null one: the first gives absent, the second null. No JSON
    // value prints as the bare word absent, so the two can't be confused.
    static std::string text(const std::optional<JSONValue>& value)
    {
        return value ? JSCompatibleJSON::utf8(*value).toStdString() : "absent";
    }

    QStringList titles(JSONObject args)
    {
        // Held in a local so that what the loop below walks lasts as long as the loop does.
        const JSONValue listed = result("reminders.list", std::move(args))["reminders"].value_or(JSONArray {});
        QStringList found;
        for (const JSONValue& reminder : *listed.array())
            found << *reminder["title"]->string();
        return found;
    }

    // A store the test writes, with access already granted: lists "Home" and "Work".
    void writeStore(JSONArray reminders)
    {
        // The event shares the store with the reminders so that a test can name an id that exists
        // but isn't a reminder's.
        const JSONObject store { { "access", JSONObject { { "reminders", 3 } } },
            { "lists",
                JSONArray { JSONObject { { "id", "home" }, { "title", "Home" } },
                    JSONObject { { "id", "work" }, { "title", "Work" } } } },
            { "defaultList", "home" }, { "reminders", std::move(reminders) },
            { "events",
                JSONArray {
                    JSONObject { { "id", "event-1" }, { "title", "Party" }, { "start", "2031-01-01T10:00:00Z" } } } } };
        // Creates the missing parent folders as well. The store must be in place before
        // startLinked, as the tests that use it do.
        QDir().mkpath(home.filePath(".local/share/tandrel-platform"));
        writeFile(
            home.filePath(".local/share/tandrel-platform/calendar.json"), JSCompatibleJSON::utf8(JSONValue(store)));
    }
    // Uses the id as the title too, so the lists that titles() returns can be read as ids.
    static JSONObject reminder(
        const char* id, const char* list, std::optional<const char*> due = std::nullopt, bool completed = false)
    {
        JSONObject made { { "id", id }, { "title", id }, { "list", list }, { "completed", completed } };
        if (due) {
            // Turned to UTC before it is split, because the parts are stored with UTC as their
            // zone. "2031-01-03T10:00:00Z" becomes year 2031, month 1, day 3, hour 10, minute 0.
            const QDateTime moment = QDateTime::fromString(QString::fromLatin1(*due), Qt::ISODate).toUTC();
            made["due"] = JSONObject { { "year", moment.date().year() }, { "month", moment.date().month() },
                { "day", moment.date().day() }, { "hour", moment.time().hour() }, { "minute", moment.time().minute() },
                { "second", 0 }, { "timeZone", "UTC" } };
        }
        return made;
    }

    JobLink link { service };
    // Starts at 0 for each test, since GoogleTest builds a new fixture object for each one.
    int jobs = 0;
};

} // namespace

TEST_F(RemindersEndToEndTest, WithoutTheSwitchEveryReminderJobGetsTheGateText)
{
    startLinked({});
    EXPECT_FALSE(link.capabilities().contains("reminders"));
    // One text serves reads and changes alike. The id "x" names no reminder, yet the answer is
    // this one and not the not-found text, so the switch is checked before the id is looked up.
    const std::string off = failure(
        "Reminders is turned off in the Tandrel app on this device. Only the user can turn it on there.", "blocked");
    for (const char* kind : { "reminders.lists", "reminders.list", "reminders.create", "reminders.update",
             "reminders.complete", "reminders.delete" })
        EXPECT_EQ(refusal(kind, { { "id", "x" }, { "title", "x" } }), off) << kind;
}

TEST_F(RemindersEndToEndTest, MakesAndChangesDueDatesWithTheirAlarms)
{
    // Set before the start. In November this zone is six hours behind UTC, so the local day and
    // the UTC day differ in the checks below.
    timeZone = "America/Chicago";
    startLinked();
    EXPECT_TRUE(link.capabilities().contains("reminders"));
    EXPECT_EQ(outcome(ask("reminders.lists", {})),
        success({ { "lists",
            JSONArray { JSONObject {
                { "id", freshList }, { "name", "Reminders" }, { "open", 0 }, { "isDefault", true } } } } }));

    // 18:45 at -06:00 is 00:45 UTC on the next day, the 21st. No alerts are asked for, so a timed
    // reminder gets one at its due moment. The flag can't be set, which is reported in the answer
    // instead of failing the job.
    const JSONValue call = result(
        "reminders.create", { { "title", "Call mum" }, { "due", "2026-11-20T18:45:00-06:00" }, { "flag", true } });
    EXPECT_EQ(text(call["due"]), R"("2026-11-21T00:45:00Z")");
    EXPECT_EQ(text(call["all_day"]), "false");
    EXPECT_EQ(text(call["alerts"]), R"([{"at":"2026-11-21T00:45:00Z"}])");
    EXPECT_EQ(text(call["flagged_applied"]), "false");
    EXPECT_EQ(text(call["route"]), R"("device_eventkit")");
    EXPECT_EQ(text(call["unsupported_fields"]), R"(["flag"])");
    // An exact count, so a key added to or lost from the answer fails here even if no other check
    // names it.
    EXPECT_EQ(call.object()->size(), 16u + 3) << "the 16 record keys and the three of the report";
    const QString id = *call["id"]->string();

    const JSONValue later = result("reminders.update", { { "id", id }, { "due", "2026-11-22T09:00:00Z" } });
    EXPECT_EQ(text(later["alerts"]), R"([{"at":"2026-11-22T09:00:00Z"}])") << "a later timed due date moves the alarm";
    // 09:00 UTC on the 22nd is 03:00 that day in Chicago, so the day stays the 22nd. The alarm
    // keeps its moment although the due date loses its time.
    const JSONValue wholeDay = result("reminders.update", { { "id", id }, { "all_day", true } });
    EXPECT_EQ(text(wholeDay["due"]), R"("2026-11-22")") << "the same local day";
    EXPECT_EQ(text(wholeDay["alerts"]), R"([{"at":"2026-11-22T09:00:00Z"}])");
    // Sends a time but no all_day. The reminder stays a whole-day one, so the time is dropped and
    // only the 23rd is kept.
    const JSONValue stillWhole = result("reminders.update", { { "id", id }, { "due", "2026-11-23T15:00:00Z" } });
    EXPECT_EQ(text(stillWhole["due"]), R"("2026-11-23")") << "the whole-day flag comes from the old due date";

    // A day alone names that day, not the day before, which midnight UTC is in Chicago.
    const JSONValue day = result("reminders.create", { { "title", "Bins" }, { "due", "2026-11-20" } });
    // Midnight UTC on the 20th would be 18:00 on the 19th in Chicago.
    EXPECT_EQ(text(day["due"]), R"("2026-11-20")");
    EXPECT_EQ(text(day["all_day"]), "true");

    const JSONValue placed = result("reminders.update",
        { { "id", id }, { "due", "2026-11-24T10:00:00Z" }, { "all_day", false },
            { "alerts",
                JSONArray { JSONObject { { "before_minutes", 5 } },
                    JSONObject {
                        { "location", JSONObject { { "title", "Shop" }, { "lat", 1 }, { "lon", 2 } } } } } } });
    // Clearing the due date removes the alert counted back from it and keeps the one tied to a
    // place. The request gave no "when", and the answer fills in "arriving".
    const JSONValue undated = result("reminders.update", { { "id", id }, { "due", nullptr } });
    EXPECT_EQ(text(undated["alerts"]), R"([{"location":{"lat":1,"lon":2,"title":"Shop"},"when":"arriving"}])");
    EXPECT_EQ(text(result("reminders.update", { { "id", id }, { "alerts", JSONArray {} } })["alerts"]), "[]");

    // Relies on the due date having been cleared above: there is no moment to count ten minutes
    // back from. The repeat below is refused for the same reason.
    EXPECT_EQ(refusal("reminders.update",
                  { { "id", id }, { "alerts", JSONArray { JSONObject { { "before_minutes", 10 } } } } }),
        failure("An alert \"before_minutes\" needs a due date and time (\"due\").", "invalid_input"));
    EXPECT_EQ(refusal("reminders.update", { { "id", id }, { "repeat", JSONObject { { "frequency", "daily" } } } }),
        failure("A repeating item needs a due date and time (\"due\").", "invalid_input"));

    EXPECT_EQ(text(result("reminders.update", { { "id", id }, { "priority", "HIGH" } })["priority_word"]), R"("high")");
    // 1999 letters, then an e with two combining accents, then an x. The accented e counts as one
    // character, the 2000th, so it is kept whole and the x is cut. A cut after 2000 code units
    // would lose the accents.
    const QString notes = QString(1999, 'a') + QStringLiteral("e\u0301\u0301x");
    EXPECT_EQ(text(result("reminders.update", { { "id", id }, { "notes", notes } })["notes"]),
        text(JSONValue(QString(1999, 'a') + QStringLiteral("e\u0301\u0301"))))
        << "2000 characters as the person sees them";
    // The two open ones are "Call mum" and "Bins"; the refused updates added nothing.
    EXPECT_EQ(text(result("reminders.lists", {})["lists"]),
        text(JSONValue::parse(
            QStringLiteral(R"([{"id":"%1","isDefault":true,"name":"Reminders","open":2}])").arg(freshList))));
}

TEST_F(RemindersEndToEndTest, ListsDueFirstWithItsFiltersAndLimits)
{
    // Stored out of due order, so the order in the answers must come from sorting. Three share one
    // due moment to show how ties are settled.
    writeStore({ reminder("undated", "home"), reminder("late", "home", "2031-01-03T10:00:00Z"),
        reminder("first", "work", "2031-01-01T10:00:00Z"), reminder("same-a", "home", "2031-01-02T10:00:00Z"),
        reminder("done-same", "home", "2031-01-02T10:00:00Z", true),
        reminder("same-b", "work", "2031-01-02T10:00:00Z") });
    startLinked();

    EXPECT_EQ(titles({}), (QStringList { "first", "same-a", "same-b", "late", "undated" }));
    // In the tie the completed one comes after both open ones, although it is stored between them.
    // A reminder without a due date stays last.
    EXPECT_EQ(titles({ { "include_completed", true } }),
        (QStringList { "first", "same-a", "same-b", "done-same", "late", "undated" }));
    EXPECT_EQ(titles({ { "include_completed", "true" } }).size(), 5) << "a text is not the flag";
    // The limit includes its own moment: both reminders due at exactly 10:00 are listed, and the
    // undated one is left out.
    EXPECT_EQ(titles({ { "due_before", "2031-01-02T10:00:00Z" } }), (QStringList { "first", "same-a", "same-b" }));
    // A date that can't be read is ignored, so all five open reminders come back.
    EXPECT_EQ(titles({ { "due_before", "soon" } }).size(), 5);
    EXPECT_EQ(titles({ { "list", "WORK" } }), (QStringList { "first", "same-b" }));
    // Zero and negative limits give an empty list, not an error, and it is marked truncated
    // because matching reminders were left out.
    for (const double limit : { 0.0, -3.0 }) {
        EXPECT_EQ(outcome(ask("reminders.list", { { "limit", limit } })),
            success({ { "reminders", JSONArray {} }, { "truncated", true } }))
            << limit;
    }
    const JSONValue every = result("reminders.list", { { "limit", 5000 } });
    EXPECT_EQ(every["reminders"]->array()->size(), 5u);
    EXPECT_EQ(every["truncated"], JSONValue(false));
    EXPECT_EQ(refusal("reminders.list", { { "list", "Errands" } }),
        failure("No Reminders list named “Errands”. Lists: Home, Work.", "not_found"));
}

TEST_F(RemindersEndToEndTest, FindsRemindersByTheirIdsAndCompletesThem)
{
    // Two reminders share one external id, while the third has one to itself.
    JSONObject shared1 = reminder("shared-1", "home");
    shared1["externalId"] = "twin";
    JSONObject shared2 = reminder("shared-2", "work");
    shared2["externalId"] = "twin";
    JSONObject cloud = reminder("abc-123", "home");
    cloud["externalId"] = "cloud-9";
    writeStore({ shared1, shared2, cloud });
    startLinked();

    // The spaces and tabs around the id, the "Reminder/" prefix and the letter case are all
    // disregarded, which leaves abc-123.
    EXPECT_EQ(text(result("reminders.update", { { "id", " \tReminder/ABC-123\t " }, { "title", "Found" } })["id"]),
        R"("abc-123")");
    EXPECT_EQ(text(result("reminders.update", { { "id", "cloud-9" }, { "notes", "by its cloud id" } })["cloud_id"]),
        R"("cloud-9")");
    // An external id works only while it matches a single reminder. Neither twin is deleted here:
    // both are used by their device ids further down.
    EXPECT_EQ(refusal("reminders.delete", { { "id", "twin" } }),
        failure("More than one reminder on this device has that id. List them again with reminders_list and use the "
                "device id.",
            "invalid_input"));
    EXPECT_EQ(refusal("reminders.delete", { { "id", "event-1" } }),
        failure("No reminder with that id. List them again with reminders_list.", "not_found"));

    // Only a real false reopens a reminder; anything else, like this text, completes it.
    const JSONValue done = result("reminders.complete", { { "id", "shared-1" }, { "completed", "false" } });
    EXPECT_EQ(text(done["completed"]), "true") << "a text is not the flag";
    EXPECT_TRUE(done["completedAt"]->string());
    // The completing answer lacks the route that a create answer carries.
    EXPECT_FALSE(done["route"]);
    const JSONValue reopened = result("reminders.complete", { { "id", "shared-1" }, { "completed", false } });
    EXPECT_EQ(text(reopened["completedAt"]), "null");
    EXPECT_EQ(outcome(ask("reminders.delete", { { "id", "shared-2" } })),
        success({ { "deleted", true }, { "title", "shared-2" } }));
}

TEST_F(RemindersEndToEndTest, AChangeNotMarkedToRunUnaskedIsAskedAboutAndAReadIsNot)
{
    startLinked();
    // The last argument marks the job as not to run unasked. The headless program has no screen to
    // ask on, so the create is refused; the empty list below shows that nothing was made.
    EXPECT_EQ(outcome(ask("reminders.create", { { "title", "Asked" } }, false)),
        failure(JobResult::noApprovalScreenText, "unsupported"));
    const JSONValue listed = ask("reminders.list", {}, false);
    EXPECT_EQ(outcome(listed), success({ { "reminders", JSONArray {} }, { "truncated", false } }));
}
