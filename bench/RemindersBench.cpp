// Listing the reminders of a store of 5 000, a third of them completed, with "include_completed" and
// "due_before", through the reminders executor, beside its floor, timed in alternating rounds (median
// of 21: the margin is small). The floor is the store's own two fetches (incomplete, then completed)
// called directly, and each fetched reminder's due moment worked out once: the store keeps its file
// parsed, so a fetch is a copy, and the work no listing with a due bound can skip is reading every
// due date in its zone. The listing fetches the same two sets, works out the due moments once for the
// filter and the sort, cuts at the default 200, builds 200 records, and hops to workers and back; the
// bound is 2x the floor. It fails when the due moments are worked out again for every comparison of
// the sort, or when the filter or the sort goes quadratic. (Timed against the fetches alone, as it
// was while every fetch parsed the file, the listing is now 10x and more: the fetches lost their
// parse.) Most reminders are due before the bound, in shuffled order, so the filter keeps thousands
// and the sort has work to do; the run stops before timing when the listing is not cut at 200, not
// marked truncated, or holds no completed reminder, since any of those would time a shortcut.
//
// To see the bound fail, put a sleep in the timed case: `QThread::msleep(200);` at the start of the
// listing's round makes it exit 1.
#include "DeviceBridge/Calendar/EventKitFields.h"
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Reminders/RemindersExecutor.h"
#include "Interleaved.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace tandrel;

constexpr int reminders = 5000;

QTemporaryDir& folder()
{
    static QTemporaryDir made;
    return made;
}

[[noreturn]] void stop(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
}

void writeStore()
{
    QJsonArray stored;
    for (int n = 0; n < reminders; ++n) {
        // Due dates spread over 2031 in a shuffled order; one in ten has none.
        const int dayOfYear = (n * 7919) % 365;
        QJsonObject reminder { { "id", QStringLiteral("r%1").arg(n) },
            { "title", QStringLiteral("Reminder %1").arg(n) }, { "list", n % 2 ? "home" : "work" },
            { "completed", n % 3 == 0 }, { "notes", QStringLiteral("notes of %1").arg(n) } };
        if (n % 10) {
            const QDate date = QDate(2031, 1, 1).addDays(dayOfYear);
            reminder.insert("due",
                QJsonObject { { "year", date.year() }, { "month", date.month() }, { "day", date.day() }, { "hour", 9 },
                    { "minute", 30 }, { "second", 0 }, { "timeZone", "America/Chicago" } });
        }
        stored.append(reminder);
    }
    const QJsonObject root { { "access", QJsonObject { { "reminders", 3 } } }, { "reminders", stored },
        { "lists",
            QJsonArray { QJsonObject { { "id", "home" }, { "title", "Home" } },
                QJsonObject { { "id", "work" }, { "title", "Work" } } } },
        { "defaultList", "home" } };
    QFile file(QDir(folder().path()).filePath(EventStore::fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0)
        stop("the store could not be written");
}

QList<EventStore::Reminder> fetched(const EventStore& store, const QStringList& lists, bool completed)
{
    QList<EventStore::Reminder> found;
    QSemaphore answered;
    store.fetchReminders(lists, completed, [&](QList<EventStore::Reminder> reminders) {
        found = std::move(reminders);
        answered.release();
    });
    answered.acquire();
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    writeStore();
    const EventStore store(folder().path());
    const QStringList lists { QStringLiteral("home"), QStringLiteral("work") };
    RemindersExecutor executor { store };
    const Job job { QStringLiteral("j"), JobKind::remindersList,
        JSONObject { { "include_completed", true }, { "due_before", "2031-12-01T00:00:00Z" } } };

    if (fetched(store, lists, false).size() + fetched(store, lists, true).size() != reminders)
        stop("the fetches missed reminders");
    const JSONValue listed = QCoro::waitFor(executor.run(job));
    const auto found = listed["reminders"];
    if (!found || found->array()->size() != 200 || listed["truncated"] != JSONValue(true))
        stop("the listing was not cut at 200");
    const bool anyCompleted = std::any_of(found->array()->begin(), found->array()->end(),
        [](const JSONValue& reminder) { return reminder["completed"] == JSONValue(true); });
    if (!anyCompleted)
        stop("the listing holds no completed reminder");

    constexpr int repetitions = 5;
    const bench::Outcome outcome = bench::compare({ "reminders.list", 2, 21 },
        [&] {
            for (int n = 0; n < repetitions; ++n)
                QCoro::waitFor(executor.run(job));
        },
        [&] {
            for (int n = 0; n < repetitions; ++n) {
                for (const bool completed : { false, true }) {
                    for (const EventStore::Reminder& reminder : fetched(store, lists, completed)) {
                        if (reminder.due)
                            EventKitFields::moment(*reminder.due);
                    }
                }
            }
        });
    return outcome.holds ? 0 : 1;
}
