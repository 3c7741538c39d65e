// Decoding and writing a typical job frame and a large result, beside QJsonDocument reading and
// compact writing of the same text, in interleaved rounds of the same run; and the allocations of one
// decode beside QJsonDocument's. Exits 1 when a comparison misses its bound; to see it fail, put a
// `usleep(1)` into `JSONValue::parse`.
#include "DeviceBridge/Model/InboundMessage.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/OutboundMessage.h"
#include "bench/Interleaved.h"

#include <QJsonDocument>

#include <atomic>
#include <cstdio>
#include <cstdlib>

using namespace tandrel;

namespace {

// A job of about 1 MB: a calendar event with thousands of attendees, notes and an alarm list.
QByteArray jobFrame()
{
    JSONArray attendees;
    for (int i = 0; i < 12000; ++i)
        attendees.push_back(JSONValue::object({ { "name", QStringLiteral("Person %1 Müller").arg(i) },
                                                 { "email", QStringLiteral("person%1@example.com").arg(i) },
                                                 { "optional", i % 3 == 0 } }));
    const auto job = JSONValue::object({
        { "id", "6f1c2a9e-4b7d-4f0a-9d3e-2b8c7a1e5f40" },
        { "kind", "calendar.create" },
        { "needsConfirm", true },
        { "expiresAt", 1714557000123.0 },
        { "args", JSONValue::object({
                      { "title", "Quarterly planning — room 4 “Lakeside”" },
                      { "start", "2024-05-01T09:30:00+02:00" },
                      { "end", "2024-05-01T11:00:00+02:00" },
                      { "notes", QString::fromUtf8("Agenda: budgets, hiring, the roadmap. ").repeated(12) },
                      { "attendees", attendees },
                      { "alarms", JSONValue::array({ -900, -3600, -86400 }) },
                      { "location", JSONValue::object({ { "lat", 52.520008 }, { "lon", 13.404954 } }) },
                  }) },
    });
    return JSCompatibleJSON::utf8(JSONValue::object({ { "type", "job" }, { "job", job } }));
}

// A result of about 1 MB: a list of items with texts, numbers and nested records.
QByteArray resultFrame()
{
    JSONArray items;
    qsizetype size = 0;
    for (int i = 0; size < (1 << 20); ++i) {
        const auto item = JSONValue::object({
            { "id", QStringLiteral("item-%1").arg(i) },
            { "title", QStringLiteral("Invoice %1 for café “Zum Löwen” 🧾").arg(i) },
            { "amount", i * 1.25 + 0.01 },
            { "count", i },
            { "paid", i % 2 == 0 },
            { "tags", JSONValue::array({ "finance", "2024", nullptr }) },
            { "meta", JSONValue::object({ { "created", 1714557000123.0 + i }, { "line\n", "a\tb" } }) },
        });
        size += JSCompatibleJSON::utf8(item).size() + 1;
        items.push_back(item);
    }
    return OutboundMessage::result(JobResult::success("j1", JSONValue::object({ { "items", items } }))).encoded();
}

} // namespace

// Counts every heap allocation of the process, so a decode's count can be held to a bound that does
// not move with the machine's load. Qt allocates through malloc, so operator new alone would miss
// most of them.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
static std::atomic<long long> allocations { 0 };
extern "C" void* malloc(size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

namespace {

template <typename Work>
long long allocationsOf(Work work)
{
    const long long before = allocations.load();
    work();
    return allocations.load() - before;
}

} // namespace

int main()
{
    const QByteArray job = jobFrame();
    const QByteArray result = resultFrame();
    const Job decodedJob = *InboundMessage::decode(QByteArrayView(job)).as<Job>();
    const JobResult decodedResult = JobResult::fromJSON(JSONValue::parse(QByteArrayView(result)));
    const QJsonDocument jobDocument = QJsonDocument::fromJson(job);
    const QJsonDocument resultDocument = QJsonDocument::fromJson(result);
    // Both sides must read the same whole texts: a parse that stopped early would time less.
    if (jobDocument.isNull() || resultDocument.isNull() || decodedResult.toJSON().isNull()
        || JSCompatibleJSON::utf8(decodedJob.toJSON()).size() < job.size() / 2) {
        std::fprintf(stderr, "a frame did not read back whole; nothing was timed\n");
        return 1;
    }
    std::printf("job frame %lld bytes, result frame %lld bytes\n", (long long)job.size(), (long long)result.size());

    size_t sink = 0;
    const auto repeat = [&](int times, auto work) {
        return [=, &sink] {
            for (int i = 0; i < times; ++i)
                sink += work();
        };
    };
    // Decoding is held to QJsonDocument's reading of the same text, writing to its compact writing.
    bool holds = true;
    holds &= bench::compare({ "JSON decode, job frame / QJsonDocument", 1.0, 21 },
                            repeat(3, [&] { return size_t((InboundMessage::decode(QByteArrayView(job)).as<Job>() != nullptr)); }),
                            repeat(3, [&] { return size_t(QJsonDocument::fromJson(job).isObject()); }))
                 .holds;
    holds &= bench::compare({ "JSON decode, result frame / QJsonDocument", 1.0, 21 },
                            repeat(3, [&] { return size_t(JobResult::fromJSON(JSONValue::parse(QByteArrayView(result))).ok); }),
                            repeat(3, [&] { return size_t(QJsonDocument::fromJson(result).isObject()); }))
                 .holds;
    holds &= bench::compare({ "JSON write, job / QJsonDocument", 1.0, 21 },
                            repeat(3, [&] { return size_t(JSCompatibleJSON::utf8(decodedJob.toJSON()).size()); }),
                            repeat(3, [&] { return size_t(jobDocument.toJson(QJsonDocument::Compact).size()); }))
                 .holds;
    holds &= bench::compare({ "JSON write, result / QJsonDocument", 1.0, 21 },
                            repeat(3, [&] { return size_t(OutboundMessage::result(decodedResult).encoded().size()); }),
                            repeat(3, [&] { return size_t(resultDocument.toJson(QJsonDocument::Compact).size()); }))
                 .holds;

    // Allocations per decode against QJsonDocument's for the same text: deterministic, so a change that
    // allocates per key or per string again shows on any machine.
    const long long ourJob = allocationsOf([&] { sink += JSONValue::parse(QByteArrayView(job)).isObject(); });
    const long long qtJob = allocationsOf([&] { sink += QJsonDocument::fromJson(job).isObject(); });
    const long long ourResult = allocationsOf([&] { sink += JSONValue::parse(QByteArrayView(result)).isObject(); });
    const long long qtResult = allocationsOf([&] { sink += QJsonDocument::fromJson(result).isObject(); });
    std::printf("allocations per decode: job %lld (QJsonDocument %lld), result %lld (QJsonDocument %lld)\n", ourJob,
                qtJob, ourResult, qtResult);
    holds &= bench::reportBound("JSON decode allocations, job frame / QJsonDocument", double(ourJob) / double(qtJob), 1.0);
    holds &= bench::reportBound("JSON decode allocations, result frame / QJsonDocument",
                                double(ourResult) / double(qtResult), 1.0);
    std::printf("(%zu)\n", sink % 2);
    return holds ? 0 : 1;
}
