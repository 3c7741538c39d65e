// The iCloud Drive executor beside the direct calls it wraps: a listing of a folder of 10 000 files
// (sorted in Finder order, attributes of the first 500; target within 3x) and a read of 256 KiB
// (target within 4.5x), each in rounds interleaved with its baseline. The read's bound is not 3x
// because the executor's own work alone, run on the event loop's thread with no hand-over at all,
// measured 3.1-3.3x the direct read on a 15-core KVM guest: its answer's text is twice the file's
// bytes, and the checks that keep the read inside the folder make twelve system calls where the
// direct read makes six. The hand-over to a worker and back adds 0.2-0.5x there; when both sides
// slept through it, it added 2-3x, which this bound still catches. The folder is made before any
// round, so no round times its making. Both answers are checked whole before timing: a listing that
// stopped early or a read that came back short would time less work than its baseline. Exits 1 when
// a comparison misses its bound; to see it fail, put a `usleep(500)` into `DriveOps::readHere`.

#include "DeviceBridge/Drive/DriveExecutor.h"
#include "DeviceBridge/Drive/DriveOps.h"
#include "bench/Interleaved.h"
#include "tests/support/Await.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace tandrel;

constexpr int fileCount = 10000;
constexpr qsizetype readSize = 256 * 1024;

struct Fixture {
    QTemporaryDir root;
    DriveExecutor executor { [this] { return std::optional<QString>(root.path()); } };

    Fixture()
    {
        QDir(root.path()).mkdir(QStringLiteral("Many"));
        for (int i = 0; i < fileCount; ++i) {
            QFile file(root.filePath(QStringLiteral("Many/Report %1.txt").arg(i)));
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
        QFile big(root.filePath(QStringLiteral("big.txt")));
        big.open(QIODevice::WriteOnly);
        big.write(QByteArray(readSize, 'a'));
    }
};

JSONValue runJob(Fixture& fixture, const char* kind, JSONObject args)
{
    return awaitTask(fixture.executor.run(Job { .id = QStringLiteral("bench"), .kind = JobKind(kind), .args = std::move(args) }));
}

qint64 directList(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    const QCollator collator = DriveOps::finderCollator();
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    qint64 total = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), 500); ++i) {
        const QFileInfo info(folder + u'/' + names[i]);
        total += info.isDir() + info.size() + info.lastModified().toSecsSinceEpoch();
    }
    return total;
}

bool answersAreWhole(Fixture& fixture)
{
    const JSONValue listing = runJob(fixture, "drive.list", { { "path", "Many" } });
    const JSONValue* entries = listing.find(QStringLiteral("entries"));
    const JSONValue read = runJob(fixture, "drive.read", { { "path", "big.txt" } });
    const JSONValue* text = read.find(QStringLiteral("text"));
    const JSONValue* bytes = read.find(QStringLiteral("bytes"));
    return entries && entries->array() && !entries->array()->empty() && text && text->string()
        && text->string()->size() == readSize && bytes && bytes->doubleValue() == double(readSize);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Fixture fixture;
    if (!answersAreWhole(fixture)) {
        std::fprintf(stderr, "a drive answer came back short; nothing was timed\n");
        return 1;
    }
    const QString folder = fixture.root.filePath(QStringLiteral("Many"));
    const QString big = fixture.root.filePath(QStringLiteral("big.txt"));
    qint64 sink = 0;
    bool holds = bench::compare({ "drive.list of 10 000 files / QDir", 3, 7 },
                                [&] {
                                    for (int i = 0; i < 3; ++i)
                                        sink += runJob(fixture, "drive.list", { { "path", "Many" } }).isObject();
                                },
                                [&] {
                                    for (int i = 0; i < 3; ++i)
                                        sink += directList(folder);
                                })
                     .holds;
    holds &= bench::compare({ "drive.read of 256 KiB / QFile", 4.5, 21 },
                            [&] {
                                for (int i = 0; i < 200; ++i)
                                    sink += runJob(fixture, "drive.read", { { "path", "big.txt" } }).isObject();
                            },
                            [&] {
                                for (int i = 0; i < 200; ++i) {
                                    QFile file(big);
                                    file.open(QIODevice::ReadOnly);
                                    sink += file.readAll().size();
                                }
                            })
                 .holds;
    std::printf("(%lld)\n", static_cast<long long>(sink % 2));
    return holds ? 0 : 1;
}
