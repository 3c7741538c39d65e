// Listing the reminders of a store of 5 000, a third of them completed, with "include_completed" and
// "due_before", through the reminders executor, beside the store's own two fetches (incomplete, then
// completed) called directly. The listing fetches the same two sets, filters, sorts, cuts at the
// default 200 and builds 200 records; the target is within 2x of the fetches. It fails when a record
// reads the store again (a list lookup per reminder), when the due moments are worked out again for
// every comparison of the sort, or when the filter or the sort goes quadratic. Most reminders are due
// before the bound, in shuffled order, so the filter keeps thousands and the sort has work to do; the
// run stops when the listing is not cut at 200, not marked truncated, or holds no completed reminder,
// since any of those would time a shortcut.
#include "DeviceBridge/Model/Job.h"
#include "DeviceBridge/Reminders/RemindersExecutor.h"
#include "RatioReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

void storeFetches(benchmark::State& state)
{
    const EventStore store(folder().path());
    const QStringList lists { QStringLiteral("home"), QStringLiteral("work") };
    for (auto _ : state) {
        qsizetype total = 0;
        for (const bool completed : { false, true }) {
            QSemaphore answered;
            store.fetchReminders(lists, completed, [&](QList<EventStore::Reminder> found) {
                total += found.size();
                answered.release();
            });
            answered.acquire();
        }
        if (total != reminders)
            stop("the fetches missed reminders");
    }
}

void listThroughExecutor(benchmark::State& state)
{
    RemindersExecutor executor { EventStore(folder().path()) };
    const Job job { QStringLiteral("j"), JobKind::remindersList,
        JSONObject { { "include_completed", true }, { "due_before", "2031-12-01T00:00:00Z" } } };
    for (auto _ : state) {
        const JSONValue listed = QCoro::waitFor(executor.run(job));
        const auto found = listed["reminders"];
        if (!found || found->array()->size() != 200 || listed["truncated"] != JSONValue(true))
            stop("the listing was not cut at 200");
        const bool anyCompleted = std::any_of(found->array()->begin(), found->array()->end(),
            [](const JSONValue& reminder) { return reminder["completed"] == JSONValue(true); });
        if (!anyCompleted)
            stop("the listing holds no completed reminder");
        benchmark::DoNotOptimize(listed);
    }
}

} // namespace

BENCHMARK(storeFetches)->Unit(benchmark::kMillisecond);
BENCHMARK(listThroughExecutor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    writeStore();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("listing / fetches: %.2fx (target: within 2x)\n",
        reporter.times["listThroughExecutor"] / reporter.times["storeFetches"]);
    benchmark::Shutdown();
    return 0;
}
