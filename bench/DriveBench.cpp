// The iCloud Drive executor beside the direct calls it wraps: a listing of a folder of 10 000 files
// (sorted in Finder order, attributes of the first 500) and a read of 256 KiB. Prints each pair's
// ratio after the run.

#include "DeviceBridge/Drive/DriveExecutor.h"
#include "DeviceBridge/Drive/DriveOps.h"
#include "bench/RatioReporter.h"
#include "tests/support/Await.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace tandrel;

struct Fixture {
    QTemporaryDir root;
    DriveExecutor executor { [this] { return std::optional<QString>(root.path()); } };

    Fixture()
    {
        QDir(root.path()).mkdir(QStringLiteral("Many"));
        for (int i = 0; i < 10000; ++i) {
            QFile file(root.filePath(QStringLiteral("Many/Report %1.txt").arg(i)));
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
        QFile big(root.filePath(QStringLiteral("big.txt")));
        big.open(QIODevice::WriteOnly);
        big.write(QByteArray(256 * 1024, 'a'));
    }
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

JSONValue runJob(const char* kind, JSONObject args)
{
    return awaitTask(fixture().executor.run(Job { .id = QStringLiteral("bench"), .kind = JobKind(kind), .args = std::move(args) }));
}

void executorList(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runJob("drive.list", { { "path", "Many" } }));
}

void directList(benchmark::State& state)
{
    const QString folder = fixture().root.filePath(QStringLiteral("Many"));
    for (auto _ : state) {
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        const QCollator collator = DriveOps::finderCollator();
        std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        qint64 total = 0;
        for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), 500); ++i) {
            const QFileInfo info(folder + u'/' + names[i]);
            total += info.isDir() + info.size() + info.lastModified().toSecsSinceEpoch();
        }
        benchmark::DoNotOptimize(total);
    }
}

void executorRead(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runJob("drive.read", { { "path", "big.txt" } }));
}

void directRead(benchmark::State& state)
{
    const QString path = fixture().root.filePath(QStringLiteral("big.txt"));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
}

} // namespace

BENCHMARK(executorList)->Unit(benchmark::kMillisecond);
BENCHMARK(directList)->Unit(benchmark::kMillisecond);
BENCHMARK(executorRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(directRead)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [ours, direct] : { std::pair { "executorList", "directList" }, std::pair { "executorRead", "directRead" } }) {
        if (reporter.times.count(ours) && reporter.times.count(direct))
            std::printf("%s / %s: %.2fx (target: within 3x)\n", ours, direct, reporter.times[ours] / reporter.times[direct]);
    }
    benchmark::Shutdown();
    return 0;
}
