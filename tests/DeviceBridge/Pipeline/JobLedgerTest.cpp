#include "DeviceBridge/Pipeline/FileLedgerStorage.h"
#include "DeviceBridge/Pipeline/JobLedger.h"
#include "support/FaultyLedgerStorage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using Claim = JobLedger::Claim;
constexpr double day = JobLedger::defaultLifeMs;

class JobLedgerTest : public testing::Test {
protected:
    QTemporaryDir folder;
    QString path = folder.filePath("job-ledger.json");
    double now = 1'000'000;
    JobLedger::Clock clock = [this] { return now; };

    std::shared_ptr<FileLedgerStorage> files() { return std::make_shared<FileLedgerStorage>(path); }
    std::unique_ptr<JobLedger> open(std::shared_ptr<LedgerStorage> storage = nullptr)
    {
        return std::make_unique<JobLedger>(storage ? storage : files(), clock);
    }
    static JobResult done(const QString& id, const char* text = "done") { return JobResult::success(id, text); }
};

TEST_F(JobLedgerTest, ClaimSurvivesARestartAndStallsAfterAMinute)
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

TEST_F(JobLedgerTest, LiveStallLimit)
{
    auto ledger = open();
    ledger->claim("j1", now, std::nullopt, 5'000);
    EXPECT_EQ(ledger->claim("j1", now + 4'999, std::nullopt, 5'000), Claim::inProgress());
    EXPECT_EQ(ledger->claim("j1", now + 5'000, std::nullopt, 5'000), Claim::stalled());
}

TEST_F(JobLedgerTest, FirstAnswerStaysAndIsAnsweredAgain)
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
}

TEST_F(JobLedgerTest, AnswerIsLookedUpBeforeTheMark)
{
    auto storage = files();
    storage->save({ { "j1", { done("j1"), now + 1000 } } });
    storage->saveMarks({ { "j1", { now, now + 1000, QStringLiteral("running") } } });
    EXPECT_EQ(open(storage)->claim("j1", now + 120'000), Claim::answered(done("j1")));
}

TEST_F(JobLedgerTest, ExpiryAndRerun)
{
    JobLedger ledger(nullptr, clock);
    ledger.claim("fresh", 1'000);
    EXPECT_EQ(ledger.marks().value("fresh").expiresAt, 86'401'000);

    ledger.rerun("new", 2'000);
    EXPECT_EQ(ledger.marks().value("new"), (LedgerMark { 2'000, 2'000 + day, QStringLiteral("taken") }));

    ledger.claim("kept", 1'000, 50'000);
    ledger.setStage("kept", JobStage::waitingForTap);
    ledger.rerun("kept", 9'000);
    EXPECT_EQ(ledger.marks().value("kept"), (LedgerMark { 9'000, 50'000, QStringLiteral("taken") }));

    EXPECT_FALSE(ledger.setStage("never", JobStage::running));
    EXPECT_FALSE(ledger.marks().contains("never"));
}

TEST_F(JobLedgerTest, UnknownStageTextLoadsAndSavesUnchanged)
{
    auto storage = files();
    storage->saveMarks({ { "j1", { now, now + 1000, QStringLiteral("paused") } } });
    auto ledger = open(storage);
    EXPECT_EQ(ledger->stage("j1"), std::nullopt);
    ledger->claim("j2", now);
    EXPECT_EQ(storage->loadMarks().value("j1").stage, QStringLiteral("paused"));
}

TEST_F(JobLedgerTest, PruneDropsWhatExpiredAtOrBefore)
{
    JobLedger ledger(nullptr, clock);
    ledger.claim("j1", now, now + 10);
    ledger.finish(done("j1"), now + 10);
    ledger.prune(now + 9);
    EXPECT_EQ(ledger.count(), 1);
    ledger.prune(now + 10);
    EXPECT_EQ(ledger.count(), 0);
}

// Answers and marks are kept for a day after their expiry, then dropped on opening and after each
// finish, so the files stay the size of one day's jobs.
TEST_F(JobLedgerTest, KeepsRecordsForADayAfterTheirExpiry)
{
    const double expiry = now + 1000;
    auto ledger = open();
    ledger->claim("answered", now, expiry);
    ledger->finish(done("answered"), expiry);
    ledger->claim("stopped", now, expiry);
    ledger.reset();

    now = expiry + day;
    auto withinTheDay = open();
    EXPECT_EQ(withinTheDay->claim("answered", now), Claim::answered(done("answered")));
    EXPECT_EQ(withinTheDay->claim("stopped", now), Claim::stalled());
    withinTheDay.reset();

    now = expiry + day + 1;
    auto afterTheDay = open();
    EXPECT_EQ(afterTheDay->count(), 0);
    EXPECT_TRUE(afterTheDay->marks().isEmpty());
    EXPECT_TRUE(files()->load().isEmpty()) << "pruned on opening, and stored";
    EXPECT_TRUE(files()->loadMarks().isEmpty());

    // After each finish too.
    afterTheDay->claim("old", now, now - day - 1);
    afterTheDay->finish(done("old"), now - day - 1);
    EXPECT_EQ(afterTheDay->count(), 0);
}

// A crash or a failed write between storing the answer and removing the mark must never let the
// job run again: with the answer stored it is sent again, without it the mark stays and the job is
// answered as stalled.
TEST_F(JobLedgerTest, FinishStoresTheAnswerBeforeRemovingTheMark)
{
    auto storage = std::make_shared<FaultyLedgerStorage>(files());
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

TEST_F(JobLedgerTest, FailedMarkWritesAreAbsorbedAndReportedOnlyBySetStage)
{
    auto storage = std::make_shared<FaultyLedgerStorage>(files());
    auto ledger = open(storage);
    storage->failSaveMarks = true;
    EXPECT_EQ(ledger->claim("j1", now), Claim::run());
    EXPECT_FALSE(ledger->setStage("j1", JobStage::running));
    EXPECT_EQ(ledger->stage("j1"), JobStage::running) << "the stage changes in memory anyway";
    storage->failSaveMarks = false;
    EXPECT_TRUE(ledger->setStage("j1", JobStage::running));
}

TEST_F(JobLedgerTest, UnreadableFilesStartEmptyAndAreReplacedByTheNextWrite)
{
    for (const QByteArray& content : { QByteArray(""), QByteArray("not json"), QByteArray("{\"j1\":{\"result\":3}}") }) {
        SCOPED_TRACE(content.toStdString());
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        auto ledger = open();
        EXPECT_EQ(ledger->count(), 0);
        ledger->claim("j2", now);
        ledger->finish(done("j2"), now + 1000);
        EXPECT_EQ(files()->load().keys(), QStringList { "j2" });
    }
}

} // namespace
} // namespace tandrel
