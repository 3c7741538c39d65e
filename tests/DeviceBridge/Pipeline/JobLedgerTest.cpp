#include "DeviceBridge/Pipeline/JobLedger.h"

#include "DeviceBridge/Pipeline/FileLedgerStorage.h"
#include "DeviceBridge/Pipeline/MemoryLedgerStorage.h"
#include "DeviceBridge/Pipeline/SQLiteLedgerStorage.h"
#include "support/FaultyLedgerStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using Claim = JobLedger::Claim;
constexpr double day = JobLedger::defaultLifeMs;

// Each storage the ledger runs over. "memory" is the storage of a ledger made without one, kept
// across the test's restarts so they can be shown on it too.
enum class Kind { memory, files, database };

std::string nameOf(Kind kind)
{
    switch (kind) {
    case Kind::memory:
        return "Memory";
    case Kind::files:
        return "Files";
    case Kind::database:
        return "Database";
    }
    return {};
}

std::string caseName(const testing::TestParamInfo<Kind>& info)
{
    return nameOf(info.param);
}

void PrintTo(Kind kind, std::ostream* out)
{
    *out << nameOf(kind);
}

class JobLedgerTest : public testing::TestWithParam<Kind> {
protected:
    QTemporaryDir folder;
    // The file the storage keeps its records in (none in memory).
    QString path = folder.filePath(GetParam() == Kind::database ? "job-ledger.sqlite" : "job-ledger.json");
    double now = 1'000'000;
    JobLedger::Clock clock = [this] { return now; };
    std::shared_ptr<MemoryLedgerStorage> memory = std::make_shared<MemoryLedgerStorage>();

    // The storage as a new start of the program finds it.
    std::shared_ptr<LedgerStorage> storage()
    {
        switch (GetParam()) {
        case Kind::memory:
            return memory;
        case Kind::files:
            return std::make_shared<FileLedgerStorage>(path);
        case Kind::database:
            return std::make_shared<SQLiteLedgerStorage>(path);
        }
        return nullptr;
    }
    std::unique_ptr<JobLedger> open(std::shared_ptr<LedgerStorage> over = nullptr)
    {
        return std::make_unique<JobLedger>(over ? over : storage(), clock);
    }
    static JobResult done(const QString& id, const char* text = "done") { return JobResult::success(id, text); }

    // Adds answers expiring after the given time, enough that no earlier one is among those kept
    // whatever the clock says.
    void addLaterAnswers(double expiringFrom)
    {
        auto stored = storage();
        LedgerStorage::Entries entries = stored->load();
        for (qsizetype i = 0; i < JobLedger::keptAnswers; ++i) {
            const QString id = QStringLiteral("later-%1").arg(i);
            entries.insert(id, { done(id), expiringFrom + double(i) });
        }
        stored->save(entries);
    }
};

// The storages that keep a file, which can be damaged or put out of reach.
class JobLedgerOnDiskTest : public JobLedgerTest { };

TEST_P(JobLedgerTest, ClaimSurvivesARestartAndStallsAfterAMinute)
{
    auto ledger = open();
    ASSERT_EQ(ledger->claim("j1", now, now + 600'000), Claim::run());
    EXPECT_EQ(ledger->claim("j1", now + 3'600'000), Claim::inProgress()) << "claimed here, no live limit";
    EXPECT_TRUE(ledger->setStage("j1", JobStage::running));
    ledger.reset();

    auto after = open();
    EXPECT_EQ(after->claim("j1", now + 59'999), Claim::inProgress());
    EXPECT_EQ(after->claim("j1", now + 60'000), Claim::stalled());
    EXPECT_EQ(after->stage("j1"), JobStage::running);
}

// A clock set back after a crash puts an earlier run's mark in the future; that job is not running
// here, so it is answered as stalled at once rather than ignored until the clock catches up.
TEST_P(JobLedgerTest, AMarkFromAnEarlierRunStartedInTheFutureIsStalled)
{
    auto ledger = open();
    ledger->claim("j1", now, now + day);
    ledger->setStage("j1", JobStage::running);
    EXPECT_EQ(ledger->claim("j1", now - 3'600'000), Claim::inProgress()) << "this run's own job";
    ledger.reset();

    EXPECT_EQ(open()->claim("j1", now - 3'600'000), Claim::stalled());
    EXPECT_EQ(open()->claim("j1", now - 1), Claim::stalled());
}

TEST_P(JobLedgerTest, LiveStallLimit)
{
    auto ledger = open();
    ledger->claim("j1", now, std::nullopt, 5'000);
    EXPECT_EQ(ledger->claim("j1", now + 4'999, std::nullopt, 5'000), Claim::inProgress());
    EXPECT_EQ(ledger->claim("j1", now + 5'000, std::nullopt, 5'000), Claim::stalled());
}

TEST_P(JobLedgerTest, FirstAnswerStaysAndIsAnsweredAgain)
{
    auto ledger = open();
    ledger->claim("j1", now, now + 1000);
    EXPECT_EQ(ledger->finish(done("j1", "first"), now + 1000), done("j1", "first"));
    EXPECT_EQ(ledger->finish(done("j1", "second"), now + 1000), done("j1", "first"));
    EXPECT_TRUE(ledger->marks().isEmpty());
    ledger.reset();

    auto after = open();
    EXPECT_EQ(after->claim("j1", now), Claim::answered(done("j1", "first")));
    EXPECT_EQ(after->answer("j1"), done("j1", "first"));
    EXPECT_EQ(after->count(), 1);
    EXPECT_TRUE(storage()->loadMarks().isEmpty());
}

TEST_P(JobLedgerTest, AnswerIsLookedUpBeforeTheMark)
{
    auto stored = storage();
    stored->save({ { "j1", { done("j1"), now + 1000 } } });
    stored->saveMarks({ { "j1", { now, now + 1000, QStringLiteral("running") } } });
    EXPECT_EQ(open(stored)->claim("j1", now + 120'000), Claim::answered(done("j1")));
}

TEST_P(JobLedgerTest, ExpiryAndRerun)
{
    auto ledger = open();
    ledger->claim("fresh", 1'000);
    EXPECT_EQ(ledger->marks().value("fresh").expiresAt, 86'401'000);

    ledger->rerun("new", 2'000);
    EXPECT_EQ(ledger->marks().value("new"), (LedgerMark { 2'000, 2'000 + day, QStringLiteral("taken") }));

    ledger->claim("kept", 1'000, 50'000);
    ledger->setStage("kept", JobStage::waitingForTap);
    ledger->rerun("kept", 9'000);
    EXPECT_EQ(ledger->marks().value("kept"), (LedgerMark { 9'000, 50'000, QStringLiteral("taken") }));
    EXPECT_EQ(storage()->loadMarks().value("kept"), (LedgerMark { 9'000, 50'000, QStringLiteral("taken") }));

    EXPECT_FALSE(ledger->setStage("never", JobStage::running));
    EXPECT_FALSE(ledger->marks().contains("never"));
    EXPECT_FALSE(storage()->loadMarks().contains("never"));
}

TEST_P(JobLedgerTest, UnknownStageTextLoadsAndSavesUnchanged)
{
    auto stored = storage();
    stored->saveMarks({ { "j1", { now, now + 1000, QStringLiteral("paused") } } });
    auto ledger = open(stored);
    EXPECT_EQ(ledger->stage("j1"), std::nullopt);
    ledger->claim("j2", now);
    EXPECT_EQ(storage()->loadMarks().value("j1").stage, QStringLiteral("paused"));
}

TEST_P(JobLedgerTest, PruneDropsWhatExpiredAtOrBefore)
{
    auto ledger = open();
    ledger->claim("j1", now, now + 10);
    ledger->finish(done("j1"), now + 10);
    ledger->prune(now + 9);
    EXPECT_EQ(ledger->count(), 1);
    ledger->prune(now + 10);
    EXPECT_EQ(ledger->count(), 0);
    EXPECT_TRUE(storage()->load().isEmpty());
}

// Answers and marks are kept for a day after their expiry and then, once they are not among the
// latest answers either, dropped on opening and hourly after a finish, so the ledger stays the size
// of a day's jobs.
TEST_P(JobLedgerTest, KeepsRecordsForADayAfterTheirExpiry)
{
    const double expiry = now + 1000;
    auto ledger = open();
    ledger->claim("answered", now, expiry);
    ledger->finish(done("answered"), expiry);
    ledger->claim("stopped", now, expiry);
    ledger.reset();
    addLaterAnswers(expiry + 1);

    now = expiry + day;
    auto withinTheDay = open();
    EXPECT_EQ(withinTheDay->claim("answered", now), Claim::answered(done("answered")));
    EXPECT_EQ(withinTheDay->claim("stopped", now), Claim::stalled());
    withinTheDay.reset();

    now = expiry + day + 1;
    auto afterTheDay = open();
    EXPECT_EQ(afterTheDay->count(), JobLedger::keptAnswers);
    EXPECT_TRUE(afterTheDay->marks().isEmpty());
    EXPECT_FALSE(storage()->load().contains("answered")) << "pruned on opening, and stored";
    EXPECT_TRUE(storage()->loadMarks().isEmpty());

    // After a finish too, once an hour has passed since the last prune.
    afterTheDay->claim("old", now, expiry);
    afterTheDay->finish(done("old"), expiry);
    EXPECT_EQ(afterTheDay->count(), JobLedger::keptAnswers + 1);
    now += JobLedger::pruneEveryMs;
    afterTheDay->claim("new", now, now + 1000);
    afterTheDay->finish(done("new"), now + 1000);
    EXPECT_EQ(afterTheDay->count(), JobLedger::keptAnswers);
    EXPECT_FALSE(afterTheDay->answer("old"));
    EXPECT_FALSE(afterTheDay->answer("later-0")) << "a day past its expiry, and no longer among the latest";
    EXPECT_TRUE(afterTheDay->answer("later-1"));
    EXPECT_TRUE(afterTheDay->answer("new"));
}

// A clock that runs days ahead and is set back must not make the ledger forget a job: the answers
// expiring last are kept whatever the clock says, so the first job is answered again, not run.
TEST_P(JobLedgerTest, AClockSetWrongForgetsNoAnswer)
{
    const double rightNow = now;
    auto ledger = open();
    ASSERT_EQ(ledger->claim("write", now, now + 600'000), Claim::run());
    ledger->finish(done("write", "written"), now + 600'000);
    ledger->claim("stopped", now, now + 600'000);

    now += 3 * day;
    ledger->claim("other", now, now + 600'000);
    ledger->finish(done("other"), now + 600'000);
    ledger.reset();
    auto atTheWrongTime = open();
    EXPECT_EQ(atTheWrongTime->count(), 2);
    atTheWrongTime.reset();

    now = rightNow + 60'000;
    auto after = open();
    EXPECT_EQ(after->claim("write", now), Claim::answered(done("write", "written")));
    EXPECT_EQ(after->claim("stopped", now), Claim::stalled());
}

// A crash or a failed write between storing the answer and removing the mark must never let the
// job run again: with the answer stored it is sent again, without it the mark stays and the job is
// answered as stalled.
TEST_P(JobLedgerTest, FinishStoresTheAnswerBeforeRemovingTheMark)
{
    auto storage = std::make_shared<FaultyLedgerStorage>(this->storage());
    auto ledger = open(storage);
    ledger->claim("lost", now, now + day);
    ledger->setStage("lost", JobStage::running);
    ledger->claim("kept", now, now + day);
    ledger->setStage("kept", JobStage::running);

    storage->failSaveMarks = true;
    ledger->finish(done("kept"), now + day);
    storage->failSaveMarks = false;
    storage->failSave = true;
    EXPECT_EQ(ledger->finish(done("lost"), now + day), done("lost"));
    EXPECT_EQ(ledger->claim("lost", now), Claim::answered(done("lost"))) << "this run still knows the answer";
    ledger.reset();

    now += 60'000;
    auto after = open();
    EXPECT_EQ(after->claim("kept", now), Claim::answered(done("kept")));
    EXPECT_EQ(after->claim("lost", now), Claim::stalled());
    EXPECT_EQ(after->stage("lost"), JobStage::running);
}

// An answer that could not be stored is stored with the next one once writes work again, and only
// then does its mark go.
TEST_P(JobLedgerTest, AnAnswerNotStoredIsStoredWithTheNext)
{
    auto storage = std::make_shared<FaultyLedgerStorage>(this->storage());
    auto ledger = open(storage);
    ledger->claim("first", now, now + day);
    storage->failSave = true;
    ledger->finish(done("first"), now + day);
    EXPECT_TRUE(this->storage()->loadMarks().contains("first"));
    EXPECT_EQ(ledger->count(), 1);
    storage->failSave = false;
    ledger->claim("second", now, now + day);
    ledger->finish(done("second"), now + day);
    EXPECT_TRUE(ledger->marks().isEmpty());
    ledger.reset();

    auto after = open();
    EXPECT_EQ(after->claim("first", now), Claim::answered(done("first")));
    EXPECT_EQ(after->count(), 2);
    EXPECT_TRUE(this->storage()->loadMarks().isEmpty());
}

TEST_P(JobLedgerTest, FailedMarkWritesAreAbsorbedAndReportedOnlyBySetStage)
{
    auto storage = std::make_shared<FaultyLedgerStorage>(this->storage());
    auto ledger = open(storage);
    storage->failSaveMarks = true;
    EXPECT_EQ(ledger->claim("j1", now), Claim::run());
    EXPECT_FALSE(ledger->setStage("j1", JobStage::running));
    EXPECT_EQ(ledger->stage("j1"), JobStage::running) << "the stage changes in memory anyway";
    storage->failSaveMarks = false;
    EXPECT_TRUE(ledger->setStage("j1", JobStage::running));
}

QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); }

// The messages the work logs.
template <typename Work>
QStringList logOf(Work work)
{
    logged.clear();
    const auto previous = qInstallMessageHandler(keepLog);
    work();
    qInstallMessageHandler(previous);
    return logged;
}

TEST_P(JobLedgerOnDiskTest, UnreadableFilesStartEmptyAndAreReplacedByTheNextWrite)
{
    for (const QByteArray& content : { QByteArray(""), QByteArray("not json"), QByteArray("{\"j1\":{\"result\":3}}") }) {
        SCOPED_TRACE(content.toStdString());
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        std::unique_ptr<JobLedger> ledger;
        logOf([&] { ledger = open(); });
        EXPECT_EQ(ledger->count(), 0);
        ledger->claim("j2", now);
        ledger->finish(done("j2"), now + 1000);
        EXPECT_EQ(storage()->load().keys(), QStringList { "j2" });
    }
}

// A ledger whose file cannot be written refuses what it cannot record, and says so once, with the
// path and the reason: at opening when it knows then, else at its first failed write.
TEST_P(JobLedgerOnDiskTest, ALedgerThatCannotWriteSaysSoOnce)
{
    const struct {
        const char* name;
        std::function<void(const QString& path)> block;
    } cases[] = {
        { "no folder", [](const QString&) { } },
        { "a file where the folder should be",
          [](const QString& path) {
              QFile file(QFileInfo(path).path());
              ASSERT_TRUE(file.open(QIODevice::WriteOnly));
          } },
    };
    for (const auto& blocked : cases) {
        SCOPED_TRACE(blocked.name);
        const QTemporaryDir place;
        path = QDir(place.filePath("support")).filePath(QFileInfo(path).fileName());
        blocked.block(path);
        std::unique_ptr<JobLedger> ledger;
        const QStringList atOpening = logOf([&] { ledger = open(); });
        const QStringList later = logOf([&] {
            for (const char* id : { "j1", "j2" }) {
                EXPECT_EQ(ledger->claim(id, now), Claim::run());
                EXPECT_FALSE(ledger->setStage(id, JobStage::running));
                ledger->finish(done(id), now + 1000);
            }
        });
        const QStringList all = atOpening + later;
        ASSERT_EQ(all.size(), 1) << all.join('\n').toStdString();
        EXPECT_TRUE(all[0].contains(QFileInfo(path).path())) << all[0].toStdString();
        if (GetParam() == Kind::database) {
            EXPECT_EQ(atOpening.size(), 1) << "the database knows at opening";
        }
        EXPECT_EQ(ledger->claim("j1", now), Claim::answered(done("j1"))) << "this run still knows the answer";
    }
}

INSTANTIATE_TEST_SUITE_P(Storages, JobLedgerTest, testing::Values(Kind::memory, Kind::files, Kind::database), caseName);
INSTANTIATE_TEST_SUITE_P(Storages, JobLedgerOnDiskTest, testing::Values(Kind::files, Kind::database), caseName);

// A ledger made without a storage keeps everything in memory and forgets it with the program.
TEST(MemoryOnlyJobLedgerTest, AnswersAndMarksLiveAsLongAsTheLedger)
{
    JobLedger ledger(nullptr, [] { return 1'000.0; });
    ledger.claim("j1", 1'000, 2'000);
    EXPECT_TRUE(ledger.setStage("j1", JobStage::running));
    ledger.claim("j2", 1'000, 2'000);
    EXPECT_EQ(ledger.finish(JobResult::success("j2", "done"), 2'000), JobResult::success("j2", "done"));
    EXPECT_EQ(ledger.claim("j2", 1'500), Claim::answered(JobResult::success("j2", "done")));
    EXPECT_EQ(ledger.count(), 1);

    JobLedger another(nullptr, [] { return 1'000.0; });
    EXPECT_EQ(another.claim("j2", 1'500), Claim::run());
}

} // namespace
} // namespace tandrel
