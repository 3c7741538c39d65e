// Decoding and writing a typical job frame and a large result, beside QJsonDocument reading and
// compact writing of the same text in the same run.
#include "DeviceBridge/Model/InboundMessage.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/OutboundMessage.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace tandrel;

namespace {

// A job of about 2 KB: a calendar event with attendees, notes and an alarm list.
QByteArray jobFrame()
{
    JSONArray attendees;
    for (int i = 0; i < 12; ++i)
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

void decodeJob(benchmark::State& state)
{
    const QByteArray frame = jobFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize(InboundMessage::decode(QByteArrayView(frame)));
    state.SetBytesProcessed(state.iterations() * frame.size());
    state.SetLabel(std::to_string(frame.size()) + " bytes");
}

void writeJob(benchmark::State& state)
{
    const Job job = *InboundMessage::decode(QByteArrayView(jobFrame())).as<Job>();
    for (auto _ : state)
        benchmark::DoNotOptimize(JSCompatibleJSON::utf8(job.toJSON()));
}

void decodeResult(benchmark::State& state)
{
    const QByteArray frame = resultFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize(JobResult::fromJSON(JSONValue::parse(QByteArrayView(frame))));
    state.SetBytesProcessed(state.iterations() * frame.size());
    state.SetLabel(std::to_string(frame.size()) + " bytes");
}

void writeResult(benchmark::State& state)
{
    const auto result = JobResult::fromJSON(JSONValue::parse(QByteArrayView(resultFrame())));
    for (auto _ : state)
        benchmark::DoNotOptimize(OutboundMessage::result(result).encoded());
}

void qtParse(benchmark::State& state, QByteArray (*frame)())
{
    const QByteArray text = frame();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void qtWrite(benchmark::State& state, QByteArray (*frame)())
{
    const QJsonDocument document = QJsonDocument::fromJson(frame());
    for (auto _ : state)
        benchmark::DoNotOptimize(document.toJson(QJsonDocument::Compact));
}

} // namespace

BENCHMARK(decodeJob);
BENCHMARK(writeJob);
BENCHMARK_CAPTURE(qtParse, job, jobFrame);
BENCHMARK_CAPTURE(qtWrite, job, jobFrame);
BENCHMARK(decodeResult)->Unit(benchmark::kMillisecond);
BENCHMARK(writeResult)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(qtParse, result, resultFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(qtWrite, result, resultFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
