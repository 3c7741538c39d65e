// The job ledger in its database: the cost of one job (claim, "running" stage, finish) on a fresh
// ledger and on an aged one, beside the floor: one durable replace of a 200-byte private file. A job
// takes three committed transactions, each flushed to disk. The aged ledger holds the answers of 10 000 earlier jobs, one in ten of
// them 64 KiB (a file read, a screenshot), all expired within the last 23 hours, so the ledger still
// keeps every one of them when it opens; the run stops if any went missing, since an aged ledger
// pruned at opening would time a fresh one. Jobs here arrive every three minutes of the injected clock
// and expire a minute after they arrive, so during the run the oldest answers pass their day one by
// one and the prune has work to do, as on a busy device. The aged case fails its target when a job's
// cost grows with the answers kept: a ledger that holds or rewrites every answer on each change. Its
// bound is 1.35x: the aged ledger also deletes the answers that pass their day during the run, work a
// fresh one never has, and measures 1.17-1.25x on an idle machine (the former bound, 1.2x, was missed
// one run in three). The three run in interleaved rounds, so a disk busy with other work slows them
// alike. Exits 1 when a comparison misses its bound; to see it fail, put a `usleep(2000)` into
// `JobLedger::finish` (the comparisons with the durable replace miss), or one that grows with
// `count()` (all three miss).

#include "DeviceBridge/Files/PrivateFile.h"
#include "DeviceBridge/Pipeline/JobLedger.h"
#include "DeviceBridge/Pipeline/SQLiteLedgerStorage.h"
#include "bench/Interleaved.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace tandrel;

constexpr double jobEveryMs = 180'000;
constexpr double jobLifeMs = 60'000;

struct Device {
    QTemporaryDir folder;
    double now = 1'700'000'000'000;
    std::shared_ptr<SQLiteLedgerStorage> storage = std::make_shared<SQLiteLedgerStorage>(folder.filePath("job-ledger.sqlite"));
    std::unique_ptr<JobLedger> ledger;
    int next = 0;

    void open() { ledger = std::make_unique<JobLedger>(storage, [this] { return now; }); }

    void runOneJob()
    {
        const QString id = QStringLiteral("job-%1").arg(next++);
        const double expiresAt = now + jobLifeMs;
        ledger->claim(id, now, expiresAt);
        ledger->setStage(id, JobStage::running);
        ledger->finish(JobResult::success(id, JSONValue::object({ { "ok", true }, { "items", 3 } })), expiresAt);
        now += jobEveryMs;
    }
};

constexpr int agedAnswers = 10'000;

std::unique_ptr<Device> agedDevice()
{
    auto device = std::make_unique<Device>();
    LedgerStorage::Entries old;
    const QString large(64 * 1024, QChar('x'));
    constexpr double spreadMs = 23 * 3'600'000.0;
    for (int i = 0; i < agedAnswers; ++i) {
        const QString id = QStringLiteral("old-%1").arg(i);
        const JSONValue result = i % 10 == 0 ? JSONValue::object({ { "text", large } })
                                             : JSONValue::object({ { "ok", true }, { "items", 3 } });
        const double expiredAt = device->now - spreadMs + spreadMs * i / agedAnswers;
        old.insert(id, { JobResult::success(id, result), expiredAt });
    }
    device->storage->save(old);
    device->open();
    if (device->ledger->count() != agedAnswers) {
        std::fprintf(stderr, "the aged ledger opened with %lld answers, not %d\n", (long long)device->ledger->count(), agedAnswers);
        std::exit(1);
    }
    return device;
}

} // namespace

int main()
{
    QTemporaryDir floorFolder;
    const QString floorPath = floorFolder.filePath("floor.json");
    const QByteArray floorContent(200, 'x');
    Device fresh;
    fresh.open();
    auto aged = agedDevice();
    // Enough jobs a round for a day's answers to build up on file over the rounds.
    constexpr int jobsPerRound = 50;
    const auto jobsOn = [&](Device& device) {
        return [&device] {
            for (int i = 0; i < jobsPerRound; ++i)
                device.runOneJob();
        };
    };
    const auto floorRound = [&] {
        for (int i = 0; i < jobsPerRound; ++i)
            PrivateFile::write(floorPath, floorContent);
    };
    bool holds = bench::compare({ "ledger job, aged / fresh", 1.35, 21 }, jobsOn(*aged), jobsOn(fresh)).holds;
    holds &= bench::compare({ "ledger job, fresh / durable replace", 4, 7 }, jobsOn(fresh), floorRound).holds;
    holds &= bench::compare({ "ledger job, aged / durable replace", 4, 7 }, jobsOn(*aged), floorRound).holds;
    std::printf("answers kept: fresh %lld, aged %lld\n", (long long)fresh.ledger->count(), (long long)aged->ledger->count());
    return holds ? 0 : 1;
}
