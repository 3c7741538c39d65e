/*
 * Checks how reminder jobs change a reminder, when they are refused and how they are described.
 * Field rules are tested by calling applyFields on a reminder in memory, whereas run, describe and
 * precheck take a whole job against a store in a temporary folder. Refusals are compared as text:
 * the refusal helper gives the error's wording, or "no refusal" when nothing is thrown. The
 * fixture does not request access, so a test that needs precheck to pass must call requestAccess
 * first.
 */
#include "DeviceBridge/Reminders/RemindersExecutor.h"

#include "DeviceBridge/Calendar/EventKitFields.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Reminders/ReminderIDs.h"
#include "DeviceBridge/Wording/ServiceText.h"
#include "support/Await.h"
#include "support/Refusal.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

using Reminder = RemindersExecutor::Reminder;

EventStore::DateComponents day(int year, int month, int date)
{
    return EventStore::DateComponents { year, month, date };
}

class RemindersExecutorTest : public testing::Test {
protected:
    // Works on a copy, so one starting reminder can serve several cases; an unexpected refusal is
    // reported as a test failure with its text.
    Reminder applied(Reminder reminder, JSONObject args)
    {
        EXPECT_EQ(refusal([&] { executor.applyFields(args, reminder); }), "no refusal");
        return reminder;
    }
    Job job(const JobKind& kind, JSONObject args) const { return Job { QStringLiteral("j1"), kind, std::move(args) }; }
    static std::string alerts(const Reminder& reminder)
    {
        return JSCompatibleJSON::utf8(EventKitFields::alertsJSON(reminder)).toStdString();
    }

    // The members depend on each other in declaration order: the store uses the folder's path and
    // the executor uses the store, so folder must stay first and executor last.
    QTemporaryDir folder;
    EventStore store { folder.path() };
    RemindersExecutor executor { store };
};

TEST(ReminderIDs, TriesTheIdAsItMayBeWritten)
{
    struct Case {
        const char* id;
        QStringList expected;
    };
    // Spaces and tabs at the ends are cut but a newline stays. After the prefix Reminder/ the bare
    // id is tried, then its lower-case form unless that is the same, so abc gives two candidates
    // and ABC three. The prefix counts only with a capital R and something behind it.
    const Case cases[] {
        { " \tabc\t ", { "abc" } },
        { "abc\n", { "abc\n" } },
        { "Reminder/ABC", { "Reminder/ABC", "ABC", "abc" } },
        { "Reminder/abc", { "Reminder/abc", "abc" } },
        { "Reminder/", { "Reminder/" } },
        { "reminder/ABC", { "reminder/ABC" } },
    };
    for (const Case& test : cases)
        EXPECT_EQ(ReminderIDs::candidates(QString::fromLatin1(test.id)), test.expected) << test.id;
}

TEST_F(RemindersExecutorTest, DueDatesAreWholeDayOrTimedAsTheJobAndTheOldDateSay)
{
    Reminder fresh;
    const Reminder dayText = applied(fresh, { { "due", "2026-11-20" }, { "all_day", false } });
    EXPECT_EQ(dayText.due, day(2026, 11, 20)) << "ten characters are always a day";
    EXPECT_TRUE(dayText.alarms.isEmpty());

    // Here all_day wins over the time in the text, and a whole day gets no alarm.
    const Reminder wholeFromTime = applied(fresh, { { "due", "2026-11-20T18:45:00Z" }, { "all_day", true } });
    EXPECT_FALSE(wholeFromTime.due->hour);
    EXPECT_TRUE(wholeFromTime.alarms.isEmpty());

    // Without all_day the old due date decides; with all_day false the time is kept and an alarm
    // is set at that same moment.
    Reminder whole;
    whole.due = day(2026, 11, 20);
    EXPECT_FALSE(applied(whole, { { "due", "2026-11-21T18:45:00Z" } }).due->hour) << "the old due date was a day";
    const Reminder timed = applied(whole, { { "due", "2026-11-21T18:45:00Z" }, { "all_day", false } });
    EXPECT_EQ(timed.due->hour.has_value(), true);
    EXPECT_EQ(alerts(timed), R"([{"at":"2026-11-21T18:45:00Z"}])");

    const Reminder numbered = applied(timed, { { "due", 5 }, { "all_day", true } });
    EXPECT_FALSE(numbered.due->hour) << "a due number is ignored, and all_day makes the old date whole";
    EXPECT_EQ(alerts(numbered), alerts(timed)) << "alarms stay";
}

TEST_F(RemindersExecutorTest, OtherFieldsAndTheirRefusals)
{
    Reminder reminder;
    reminder.notes = QStringLiteral("old");
    reminder.start = day(2026, 1, 1);
    // A value that is no text clears the notes, while an empty text is stored as an empty text.
    EXPECT_FALSE(applied(reminder, { { "notes", 42 } }).notes);
    EXPECT_EQ(applied(reminder, { { "notes", "" } }).notes, QString());
    EXPECT_FALSE(applied(reminder, { { "start", nullptr } }).start);
    EXPECT_EQ(applied(reminder, { { "priority", 5.0 } }).priority, 5);

    Reminder untouched = reminder;
    // All three fields are bad and the message is about start, so start is refused before due and
    // alerts.
    EXPECT_EQ(refusal([&] {
        executor.applyFields({ { "start", "someday" }, { "due", "also bad" }, { "alerts", 3 } }, untouched);
    }),
        invalidInput("\"start\" must be a date like 2026-11-20 or 2026-11-20T09:00:00-06:00."));
    EXPECT_EQ(refusal([&] {
        executor.applyFields({ { "due", "someday" } }, untouched);
    }),
        invalidInput("\"due\" must be a date like 2026-11-20 or 2026-11-20T18:45:00-06:00."));
    // A due date in the same job lets a before-minutes alert through.
    const Reminder both = applied(
        reminder, { { "due", "2026-11-20" }, { "alerts", JSONArray { JSONObject { { "before_minutes", 10 } } } } });
    EXPECT_EQ(alerts(both), R"([{"before_minutes":10}])");
}

// A date that a zone moves past the years 1-9999 could not be stored: a reminder job refuses it as
// no date, before anything is saved.
TEST_F(RemindersExecutorTest, RefusesADateOutsideTheYearsOneToNineThousandNineHundredNinetyNine)
{
    const struct {
        const char* key;
        const char* message;
    } cases[] = {
        { "due", "\"due\" must be a date like 2026-11-20 or 2026-11-20T18:45:00-06:00." },
        { "start", "\"start\" must be a date like 2026-11-20 or 2026-11-20T09:00:00-06:00." },
    };
    for (const auto& row : cases) {
        // The local year is still 9999, but with the six hours added the time in UTC is
        // 10000-01-01T05:00, past the last year allowed.
        const JSONObject args { { "title", "Late" }, { row.key, "9999-12-31T23:00:00-06:00" } };
        EXPECT_EQ(refusal([&] { awaitTask(executor.run(job(JobKind::remindersCreate, args))); }), invalidInput(row.message)) << row.key;
    }
    EXPECT_TRUE(store.reminders(QString()).isEmpty());
    EXPECT_FALSE(QFile::exists(folder.filePath(EventStore::fileName))) << "nothing saved";
}

TEST_F(RemindersExecutorTest, AnotherKindFailsAndDescriptionsNameTheReminder)
{
    EXPECT_EQ(refusal([&] { awaitTask(executor.run(job(JobKind::calendarList, {}))); }),
        "failed: This device can't do “calendar.list”.");

    Reminder milk;
    milk.title = QStringLiteral("Milk");
    milk.listId = store.defaultList()->id;
    store.saveReminder(milk);
    const auto describe = [&](const JobKind& kind, JSONObject args) {
        return awaitTask(executor.describe(job(kind, std::move(args))));
    };
    // With completed left out the job means done.
    EXPECT_EQ(describe(JobKind::remindersComplete, { { "id", milk.itemId } }), "Mark done: the reminder “Milk”");
    EXPECT_EQ(describe(JobKind::remindersComplete, { { "id", milk.itemId }, { "completed", false } }),
        "Mark not done: the reminder “Milk”");
    EXPECT_EQ(describe(JobKind::remindersDelete, { { "id", milk.itemId } }), "Delete the reminder “Milk”");
    // No reminder has this id, so there is no title to name and the general text for the job is
    // used.
    EXPECT_EQ(describe(JobKind::remindersUpdate, { { "id", "nowhere" } }),
        ServiceText::describe(job(JobKind::remindersUpdate, { { "id", "nowhere" } })));

    // Precheck is where missing access is refused; describe above read the title without it.
    EXPECT_EQ(refusal([&] { awaitTask(executor.precheck(job(JobKind::remindersList, {}))); }),
        "permission_needed: Tandrel doesn't have access to Reminders on this device. The user can allow it in the app "
        "(or in Settings, "
        "Privacy, Reminders).");
    EXPECT_TRUE(awaitTask(executor.requestAccess()));
    EXPECT_EQ(refusal([&] { awaitTask(executor.precheck(job(JobKind::remindersList, {}))); }), "no refusal");
}

} // namespace
