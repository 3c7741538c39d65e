/*
 * Puts Tracked around fake executors and checks what it adds: it asks the gate before a gated kind
 * goes on, tells the tracker when a job starts and finishes, and passes the rest to the inner
 * executor. The fakes count their calls, so a test can tell a job refused by the wrapper from one
 * that reached the executor. One test holds a job at a latch to show that a second gated job waits
 * for its turn.
 */
#include "MacBridge/Framework/Tracked.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Framework/JobTracker.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Switches/MemorySwitchStore.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "support/Await.h"
#include "support/Latch.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tandrel;
using tandrel::test::Latch;
using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps both kinds of event in one list, so their order across jobs can be checked and not just
// their number.
struct RecordingTracker : JobTracker {
    std::vector<QString> events;
    void started(const QString& jobId, const QString& line) override { events.push_back(u"started "_s + jobId + u": "_s + line); }
    void finished(const QString& jobId) override { events.push_back(u"finished "_s + jobId); }
};

// With the latch set, run() stops part way until the test opens it; with fails set, it throws
// after that point. By default it returns the job's id, which shows whose result came back.
struct FakeExecutor : JobExecutor {
    Latch* latch = nullptr;
    bool fails = false;
    int runs = 0;
    std::vector<JobKind> kinds() const override { return { JobKind(u"mac.ui.read"_s), JobKind(u"mac.notes.list"_s) }; }
    QStringList capabilities() const override { return { u"apps"_s }; }
    QCoro::Task<JSONValue> run(const Job& job) override
    {
        // Counted before the wait, so a job held at the latch has already been counted as started.
        ++runs;
        if (latch)
            co_await latch->wait();
        if (fails)
            throw ExecutorError(u"It broke."_s, ErrorCode::failed);
        co_return JSONValue(job.id);
    }
    QCoro::Task<void> precheck(const Job&) override
    {
        ++prechecks;
        co_return;
    }
    QCoro::Task<QString> describe(const Job& job) override { co_return u"Do "_s + job.id; }
    int prechecks = 0;
};

// Adds the MacDescribing interface, whose answer has to win over the plain describe() it inherits.
struct DescribingExecutor : FakeExecutor, MacDescribing {
    QCoro::Task<ApprovalDetail> approvalDetail(const Job&) override
    {
        co_return ApprovalDetail { u"Read Notes"_s, u"tell app \"Notes\""_s, { u"Notes"_s } };
    }
};

Job job(const QString& id, const char* kind)
{
    Job made;
    made.id = id;
    made.kind = JobKind(kind);
    return made;
}

// The wrapper comes last because it is built from the inner executor, tracker and gate above it,
// and so it is also destroyed first.
struct TrackedTest : ::testing::Test {
    std::shared_ptr<MemorySwitchStore> switches = std::make_shared<MemorySwitchStore>();
    AgentControlGate gate { { [this] { return switches; }, [] { return 0.0; } } };
    std::shared_ptr<RecordingTracker> tracker = std::make_shared<RecordingTracker>();
    std::shared_ptr<FakeExecutor> inner = std::make_shared<FakeExecutor>();
    Tracked tracked { inner, tracker, gate };
};

} // namespace

// Gating depends on more than the first part of the name: mac.system.set is gated but
// mac.system.status is not. The last entry, mac.uiread, shows that a kind must not match merely
// because it begins with the letters "mac.ui".
TEST(TrackedKinds, gatesTheKindsThatActForThePerson)
{
    for (const char* kind : { "mac.ui.read", "mac.ui.act", "mac.safari.open", "mac.system.set", "mac.system.power",
             "mac.apps.open", "mac.apps.quit" })
        EXPECT_TRUE(Tracked::isGated(JobKind(kind))) << kind;
    for (const char* kind : { "mac.system.status", "mac.script.run", "shortcut.run", "messages.send", "drive.write",
             "calendar.create", "mac.uiread" })
        EXPECT_FALSE(Tracked::isGated(JobKind(kind))) << kind;
}

TEST_F(TrackedTest, recordsEachJobWhileItRuns)
{
    EXPECT_EQ(awaitTask(tracked.run(job(u"j1"_s, "mac.notes.list"))), JSONValue("j1"));
    // The second job throws, yet its finish has to be recorded like the first one's; otherwise a
    // failed job would go on showing as running.
    inner->fails = true;
    EXPECT_THROW(awaitTask(tracked.run(job(u"j2"_s, "mac.ui.read"))), ExecutorError);
    EXPECT_EQ(tracker->events,
        (std::vector<QString> { u"started j1: Do j1"_s, u"finished j1"_s, u"started j2: Do j2"_s, u"finished j2"_s }));
    EXPECT_EQ(tracked.kinds(), inner->kinds());
    EXPECT_EQ(tracked.capabilities(), inner->capabilities());
}

TEST_F(TrackedTest, pauseStopsGatedKindsOnly)
{
    switches->set(ScriptSwitches::Key::agentControlPaused, true);
    EXPECT_THROW(awaitTask(tracked.precheck(job(u"j1"_s, "mac.ui.read"))), ExecutorError);
    EXPECT_THROW(awaitTask(tracked.run(job(u"j2"_s, "mac.ui.read"))), ExecutorError);
    // Refused in the wrapper itself: neither call got as far as the inner executor.
    EXPECT_EQ(inner->prechecks, 0);
    EXPECT_EQ(inner->runs, 0);
    EXPECT_TRUE(tracker->events.empty()) << "a refused job never shows as running";

    // The pause is still on. After both calls the inner count is 1, from this precheck alone.
    awaitTask(tracked.precheck(job(u"j3"_s, "mac.notes.list")));
    EXPECT_EQ(awaitTask(tracked.run(job(u"j4"_s, "mac.notes.list"))), JSONValue("j4"));
    EXPECT_EQ(inner->prechecks, 1);
}

TEST_F(TrackedTest, gatedJobShowsAsRunningOnceAdmitted)
{
    Latch latch;
    inner->latch = &latch;
    // run() takes the job by reference and is suspended while it waits, so both jobs are named
    // variables that outlive their tasks; a temporary would be gone by then.
    const Job first = job(u"j1"_s, "mac.ui.read");
    const Job second = job(u"j2"_s, "mac.ui.read");
    std::optional<JSONValue> firstResult;
    std::optional<JSONValue> secondResult;
    auto a = tracked.run(first).then([&](JSONValue value) { firstResult = value; });
    auto b = tracked.run(second).then([&](JSONValue value) { secondResult = value; });
    QCoreApplication::processEvents();
    // The first job is held at the latch. The second has been handed in but must not appear until
    // the gate admits it.
    EXPECT_EQ(tracker->events, std::vector<QString> { u"started j1: Do j1"_s });
    // The first job is already waiting on the latch and is not affected by this. The second reads
    // the pointer only when it starts, finds null and runs straight through.
    inner->latch = nullptr;
    latch.open();
    // Handing the gate over may take several turns of the event loop. The limit of 20 makes a
    // second job that never starts fail the check instead of hanging the test.
    for (int i = 0; i < 20 && !secondResult; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(secondResult, JSONValue("j2"));
    EXPECT_EQ(tracker->events,
        (std::vector<QString> { u"started j1: Do j1"_s, u"finished j1"_s, u"started j2: Do j2"_s, u"finished j2"_s }));
}

TEST_F(TrackedTest, forwardsTheApprovalDetail)
{
    // The plain executor has no detail of its own, so its one-line description is used, with no
    // script and an empty list.
    EXPECT_EQ(awaitTask(tracked.approvalDetail(job(u"j1"_s, "mac.notes.list"))),
        (ApprovalDetail { u"Do j1"_s, std::nullopt, {} }));
    Tracked describing(std::make_shared<DescribingExecutor>(), tracker, gate);
    EXPECT_EQ(awaitTask(describing.approvalDetail(job(u"j1"_s, "mac.notes.list"))),
        (ApprovalDetail { u"Read Notes"_s, u"tell app \"Notes\""_s, { u"Notes"_s } }));
}
