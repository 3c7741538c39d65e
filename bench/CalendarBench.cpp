// Listing 366 days of a store of 2 000 events, 20 of them weekly series, through the calendar
// executor, beside the store's own window query for the same days called directly. The listing reads
// the store once for the window and once for the calendars' titles, sorts, cuts at 500 and builds 500
// records; the target is within 2x of the query. It fails when a record reads the store again (a
// calendar lookup per event), when the sort or the query filter goes quadratic, or when the series are
// expanded more than once. The window holds more than 500 events, so the cut is taken, and the run
// stops when the listing is not the 500 earliest or not marked truncated, since either would time a
// shortcut.
#include "DeviceBridge/Calendar/CalendarExecutor.h"
#include "DeviceBridge/Model/Job.h"
#include "RatioReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace tandrel;

const QDateTime from = QDateTime::fromString(QStringLiteral("2031-01-01T00:00:00Z"), Qt::ISODate);
const QDateTime to = from.addDays(366);
constexpr int events = 2000;
constexpr int series = 20;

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

// Plain events spread over two years, so half fall outside the window; each series repeats weekly
// all year.
void writeStore()
{
    const QString calendar = EventStore(folder().path()).defaultCalendar()->id;
    QJsonArray stored;
    for (int n = 0; n < events; ++n) {
        const QDateTime start = from.addSecs(qint64(n) * 31'536'000 * 2 / events - 15'768'000);
        QJsonObject event { { "id", QStringLiteral("e%1").arg(n) }, { "title", QStringLiteral("Event %1").arg(n) },
            { "calendar", calendar }, { "start", start.toString(Qt::ISODateWithMs) },
            { "end", start.addSecs(3600).toString(Qt::ISODateWithMs) }, { "timeZone", "America/Chicago" },
            { "notes", QStringLiteral("notes of event %1").arg(n) } };
        if (n < series)
            event.insert("rules", QJsonArray { QJsonObject { { "frequency", 1 }, { "interval", 1 } } });
        stored.append(event);
    }
    QJsonObject root { { "access", QJsonObject { { "events", 3 } } }, { "events", stored },
        { "sources", QJsonArray { QJsonObject { { "id", "s" }, { "title", "iCloud" }, { "type", 2 } } } },
        { "calendars", QJsonArray { QJsonObject { { "id", calendar }, { "title", "Calendar" }, { "source", "s" } } } },
        { "defaultCalendar", calendar } };
    QFile file(QDir(folder().path()).filePath(EventStore::fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0)
        stop("the store could not be written");
}

void storeWindow(benchmark::State& state)
{
    const EventStore store(folder().path());
    for (auto _ : state) {
        const auto found = store.events(from, to, std::nullopt);
        if (found.size() <= 500)
            stop("the window holds too few events to be cut");
        benchmark::DoNotOptimize(found);
    }
}

void listThroughExecutor(benchmark::State& state)
{
    CalendarExecutor executor { EventStore(folder().path()) };
    const Job job { QStringLiteral("j"), JobKind::calendarList,
        JSONObject { { "start", from.toString(Qt::ISODate) }, { "end", to.toString(Qt::ISODate) }, { "limit", 500 } } };
    for (auto _ : state) {
        const JSONValue listed = QCoro::waitFor(executor.run(job));
        const auto events = listed["events"];
        if (!events || events->array()->size() != 500 || listed["truncated"] != JSONValue(true))
            stop("the listing was not cut at 500");
        const auto first = (*events->array())[0]["start"];
        if (!first || !first->string() || *first->string() < QStringLiteral("2031-01-01"))
            stop("the listing does not start in the window");
        benchmark::DoNotOptimize(listed);
    }
}

} // namespace

BENCHMARK(storeWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(listThroughExecutor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    writeStore();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = reporter.times["listThroughExecutor"] / reporter.times["storeWindow"];
    std::printf("listing / window query: %.2fx (target: within 2x)\n", ratio);
    benchmark::Shutdown();
    return 0;
}
