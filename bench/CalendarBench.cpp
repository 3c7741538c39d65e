// Two figures of the calendar executor, each timed in alternating rounds beside its floor.
//
// "calendar.list": listing 366 days of a store of 2 000 events, 20 of them weekly series, beside its
// floor: the store's own window query for the same days called directly, and the records of 500 of
// the events it gives. The store keeps its file parsed, so the query is the series' expansion and a
// copy, and the records are the work no listing of 500 events can skip. The listing queries the
// window once, reads the calendars' titles once, sorts, cuts at 500, builds 500 records, and hops to
// a worker and back; the bound is 2x the floor. It fails when the listing's own work (the sort of
// the 1 500 events in the window, the cut, the hop) comes to as much as the query and the records
// together, as a sort that goes quadratic would, or when the listing does the floor's work twice.
// (Timed against the query alone, as it was while every store call parsed the file, the listing is
// now 2.3-3x: the query lost its parse, the records kept their cost.) The window holds more than
// 500 events, so the cut is taken, and the run stops before timing when the listing is not the 500
// earliest or not marked truncated, since either would time a shortcut. Median of 21 rounds.
//
// "calendar.update": changing one event's title in a store of 30 000 events, beside its floor: one
// encode of the store's content and one durable replace of a file of that size. The update finds
// the event, saves the whole store once and answers its record; the bound is 2x the floor. It fails
// when a job parses the file again or saves it more than once. Each round gives the event a new
// title, and the run stops when the saves do not write the file each time (counted through the
// store's observer, and the title read back from the file). While the update rounds run, another
// thread pings the event loop every 5 ms, and the loop must answer each ping within 100 ms
// ("calendar.update.ping_ms"): the update's store work belongs on a worker, and the link answers its
// keep-alive on that loop.
//
// To see a bound fail, put a sleep in a timed case: `QThread::msleep(100);` at the start of the
// listing's round (or `QThread::msleep(1000);` in the update's round) makes it exit 1; moving the
// store's work back onto the event loop (`co_return perform(job);` in `CalendarExecutor::run`)
// makes the ping figure miss.
#include "DeviceBridge/Calendar/CalendarExecutor.h"
#include "DeviceBridge/Model/Job.h"
#include "Interleaved.h"
#include "Platform/DurableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace tandrel;

const QDateTime from = QDateTime::fromString(QStringLiteral("2031-01-01T00:00:00Z"), Qt::ISODate);
const QDateTime to = from.addDays(366);

[[noreturn]] void stop(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
}

// Plain events spread over two years, so half fall outside the window; the first `series` repeat
// weekly all year.
void writeStore(const QString& folder, int events, int series)
{
    const QString calendar = EventStore(folder).defaultCalendar()->id;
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
    DurableFile::replace(
        QDir(folder).filePath(EventStore::fileName), QJsonDocument(root).toJson(QJsonDocument::Compact));
}

JSONValue run(CalendarExecutor& executor, const Job& job)
{
    return QCoro::waitFor(executor.run(job));
}

bool listing()
{
    QTemporaryDir folder;
    writeStore(folder.path(), 2000, 20);
    const EventStore store(folder.path());
    CalendarExecutor executor { store };
    const Job job { QStringLiteral("j"), JobKind::calendarList,
        JSONObject { { "start", from.toString(Qt::ISODate) }, { "end", to.toString(Qt::ISODate) }, { "limit", 500 } } };

    if (store.events(from, to, std::nullopt).size() <= 500)
        stop("the window holds too few events to be cut");
    const JSONValue listed = run(executor, job);
    const auto events = listed["events"];
    if (!events || events->array()->size() != 500 || listed["truncated"] != JSONValue(true))
        stop("the listing was not cut at 500");
    const auto first = (*events->array())[0]["start"];
    if (!first || !first->string() || *first->string() < QStringLiteral("2031-01-01"))
        stop("the listing does not start in the window");

    constexpr int repetitions = 5;
    const bench::Outcome outcome = bench::compare({ "calendar.list", 2, 21 },
        [&] {
            for (int n = 0; n < repetitions; ++n)
                run(executor, job);
        },
        [&] {
            for (int n = 0; n < repetitions; ++n) {
                const QList<EventStore::Event> found = store.events(from, to, std::nullopt);
                for (qsizetype index = 0; index < 500; ++index)
                    executor.eventRecord(found[index]);
            }
        });
    return outcome.holds;
}

// The event loop's answer to a ping sent every 5 ms from another thread while it runs: the longest
// wait seen. A ping still queued when it stops is not counted (the floor's rounds hold the loop on
// purpose).
class Pinger {
public:
    Pinger()
        : m_sender([this] {
            while (!m_done) {
                // Read before the switch, so a ping sent as it stops carries the old run.
                const int run = m_run;
                if (m_running) {
                    const qint64 sent = m_clock.nsecsElapsed();
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [this, sent, run] {
                            if (run == m_run)
                                m_longest = std::max<qint64>(m_longest, m_clock.nsecsElapsed() - sent);
                        },
                        Qt::QueuedConnection);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }
    ~Pinger()
    {
        m_done = true;
        m_sender.join();
    }
    void start() { m_running = true; }
    // Answers the pings still queued first: a loop that was held shows only then.
    void stop()
    {
        QCoreApplication::sendPostedEvents();
        m_running = false;
        ++m_run;
    }
    double longestMilliseconds() const { return double(m_longest) / 1e6; }

private:
    const QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    std::atomic<bool> m_running = false;
    std::atomic<bool> m_done = false;
    std::atomic<int> m_run = 0;
    qint64 m_longest = 0; // on the event loop only
    std::thread m_sender;
};

bool update()
{
    constexpr int events = 30'000;
    QTemporaryDir folder;
    writeStore(folder.path(), events, 0);
    const QString path = QDir(folder.path()).filePath(EventStore::fileName);
    CalendarExecutor executor { EventStore(folder.path()) };
    std::atomic<int> saves = 0;
    EventStore::observe([&](EventStore::Access access) { saves += access == EventStore::Access::save; });

    int round = 0;
    const auto updated = [&] {
        const QString title = QStringLiteral("Changed %1").arg(++round);
        const Job job { QStringLiteral("j"), JobKind::calendarUpdate,
            JSONObject { { "id", "e15000" }, { "title", title } } };
        if (run(executor, job)["title"] != JSONValue(title))
            stop("the update did not answer its new title");
        return title;
    };

    // The floor's content: what the store's file holds once the update has saved it.
    const QString title = updated();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        stop("the store's file could not be read");
    const QByteArray written = file.readAll();
    const QJsonObject root = QJsonDocument::fromJson(written).object();
    if (root["events"].toArray().size() != events || !written.contains(title.toUtf8()))
        stop("the update did not write the whole store");
    const QString floorPath = QDir(folder.path()).filePath(QStringLiteral("floor.json"));

    Pinger pinger;
    saves = 0;
    constexpr int rounds = 7;
    const bench::Outcome outcome = bench::compare({ "calendar.update", 2, rounds },
        [&] {
            pinger.start();
            updated();
            pinger.stop();
        },
        [&] { DurableFile::replace(floorPath, QJsonDocument(root).toJson(QJsonDocument::Compact)); });
    EventStore::observe(nullptr);

    if (saves != rounds)
        stop("the updates did not save the store once each");
    QFile after(path);
    if (!after.open(QIODevice::ReadOnly) || !after.readAll().contains(QStringLiteral("Changed %1").arg(round).toUtf8()))
        stop("the last update is not in the file");
    const bool answered = bench::reportBound("calendar.update.ping_ms", pinger.longestMilliseconds(), 100);
    return outcome.holds && answered;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const bool listed = listing();
    const bool updated = update();
    return listed && updated ? 0 : 1;
}
