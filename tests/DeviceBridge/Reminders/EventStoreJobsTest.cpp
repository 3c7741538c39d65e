/*
 * Measures how the calendar and reminder executors use the event store. The test fills a store in
 * a temporary folder, installs an observer that logs the thread and kind of each access, then
 * takes a table of jobs through precheck, describe and run. The log is cleared before each job and
 * checked after it. The jobs share one store, so each works on what the earlier ones left.
 */
#include "DeviceBridge/Calendar/CalendarExecutor.h"
#include "DeviceBridge/Reminders/RemindersExecutor.h"
#include "support/Await.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace tandrel;

namespace {

// Every calendar and reminder job, taken through its checks, its description and its run as the job
// runner takes it, reads the store only on workers (a read may parse the whole file, a save writes
// it), parses nothing the store already holds, and saves at most once.
TEST(EventStoreJobs, WorkOnTheStoreOffTheEventLoopAndSaveAtMostOnce)
{
    QTemporaryDir folder;
    const EventStore store(folder.path());
    CalendarExecutor calendar { store };
    RemindersExecutor reminders { store };
    ASSERT_TRUE(awaitTask(calendar.requestAccess()));
    ASSERT_TRUE(awaitTask(reminders.requestAccess()));
    EventStore::Event event = store.newEvent();
    event.title = QStringLiteral("Check-up");
    event.calendarId = store.defaultCalendar()->id;
    event.start = QDateTime::currentDateTimeUtc().addDays(1);
    event.end = event.start->addSecs(3600);
    // Saved before the observer is installed, so the setup does not count; the update and delete
    // jobs below use the ids of these items.
    store.save(event, EventStore::Span::thisEvent);
    EventStore::Reminder reminder = store.newReminder();
    reminder.title = QStringLiteral("Milk");
    reminder.listId = store.defaultList()->id;
    store.saveReminder(reminder);

    struct Access {
        std::thread::id thread;
        EventStore::Access access;
    };
    // The observer is called on the threads that use the store, so the log needs a lock.
    std::mutex lock;
    std::vector<Access> accesses;
    EventStore::observe([&](EventStore::Access access) {
        std::lock_guard guard(lock);
        accesses.push_back({ std::this_thread::get_id(), access });
    });

    struct Case {
        JobExecutor& executor;
        JobKind kind;
        JSONObject args;
        int saves;
    };
    // Order matters: each delete comes after the update of the same item, which would otherwise be
    // gone.
    const Case cases[] {
        { calendar, JobKind::calendarCalendars, {}, 0 },
        { calendar, JobKind::calendarList, {}, 0 },
        { calendar, JobKind::calendarCreate, { { "title", "Lunch" }, { "start", "2031-01-01T12:00:00Z" } }, 1 },
        { calendar, JobKind::calendarUpdate, { { "id", event.itemId }, { "title", "Dentist" } }, 1 },
        { calendar, JobKind::calendarCreateCalendar, { { "name", "Work" } }, 1 },
        { calendar, JobKind::calendarDelete, { { "id", event.itemId } }, 1 },
        { reminders, JobKind::remindersLists, {}, 0 },
        { reminders, JobKind::remindersList, { { "include_completed", true } }, 0 },
        { reminders, JobKind::remindersCreate, { { "title", "Bread" } }, 1 },
        { reminders, JobKind::remindersUpdate, { { "id", reminder.itemId }, { "notes", "oat" } }, 1 },
        { reminders, JobKind::remindersComplete, { { "id", reminder.itemId } }, 1 },
        { reminders, JobKind::remindersDelete, { { "id", reminder.itemId } }, 1 },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.kind.rawValue.toStdString());
        accesses.clear();
        const Job job { QStringLiteral("j"), one.kind, one.args };
        awaitTask(one.executor.precheck(job));
        awaitTask(one.executor.describe(job));
        awaitTask(one.executor.run(job));
        std::lock_guard guard(lock);
        // Without this check a job that never touched the store would skip the loop below and
        // could still pass.
        EXPECT_FALSE(accesses.empty());
        int saves = 0;
        for (const Access& access : accesses) {
            EXPECT_NE(access.thread, std::this_thread::get_id()) << "the store was used on the event loop";
            EXPECT_NE(access.access, EventStore::Access::parse) << "the store parsed what it held";
            // The total covers precheck, describe and run together, so a save in any one of them
            // counts.
            saves += access.access == EventStore::Access::save;
        }
        EXPECT_EQ(saves, one.saves);
    }
    // The observer refers to the local lock and list, so it has to go before they do.
    EventStore::observe(nullptr);
}

} // namespace
