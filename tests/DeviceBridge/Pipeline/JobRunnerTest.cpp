/*
 * Drives a JobRunner through deliveries, decisions and restarts, and checks which answer each job
 * gets and where it ends up: in the ledger, at the sink and with the activity observer. The tests
 * mostly build a Device, set its fakes to succeed, fail or wait, hand it jobs and then read what
 * the fakes recorded. The clock for expiry and stalled jobs is a plain number that tests move
 * forward by hand. A job either runs to its end inside deliver(), or is kept as a task from
 * deliverLater() while a gate holds it, so that a second message can arrive in between.
 */
#include "DeviceBridge/Pipeline/JobRunner.h"

#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Model/ActionDigest.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Pipeline/FailedJobActivity.h"
#include "DeviceBridge/Pipeline/FileLedgerStorage.h"
#include "DeviceBridge/Pipeline/MacApprover.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "support/Await.h"
#include "support/FakeExecutor.h"
#include "support/FaultyLedgerStorage.h"
#include "support/PipelineFakes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

namespace tandrel {
namespace {

// Both are in milliseconds. A job that expires at later has one hour, far more than the 60 s steps
// the tests take, so it expires only when a test moves the clock there.
constexpr double start = 1'000'000;
constexpr double later = start + 3'600'000;

// One device: a real ledger on disk (whose writes can be made to fail), fake executor, approver,
// sink and poster, and a clock the test moves.
struct Device {
    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // storage takes a path in it and is removed after the objects declared below it.
    QTemporaryDir folder;
    // The clocks handed to the policy, ledger and runner read this through a captured this
    // pointer, so a Device must stay where it was built and not be copied or moved.
    double now = start;
    // restart() keeps this object, so a write failure that a test switches on is still on after
    // the restart.
    std::shared_ptr<FaultyLedgerStorage> storage
        = std::make_shared<FaultyLedgerStorage>(std::make_shared<FileLedgerStorage>(folder.filePath("job-ledger.json")));
    std::shared_ptr<JobLedger> ledger;
    std::shared_ptr<MemoryAlwaysAllowStore> store = std::make_shared<MemoryAlwaysAllowStore>();
    // The policy counts in seconds while the rest of the Device counts in milliseconds, hence the
    // division: a start of 1,000,000 ms is 1,000 s to the policy, and an allowance of 3600 lasts
    // one hour.
    std::shared_ptr<ApprovalPolicy> policy
        = std::make_shared<ApprovalPolicy>(store, ApprovalPolicy::defaultRules(), [this] { return now / 1000; });
    // A job of a kind outside this list, such as mac.shell.run in the table below, finds no
    // executor and is answered as unsupported.
    std::shared_ptr<FakeExecutor> executor = std::make_shared<FakeExecutor>(
        std::vector<JobKind> { JobKind("test.act"), JobKind("calendar.list"), JobKind("messages.send") }, QStringList { "test" });
    std::shared_ptr<ExecutorRegistry> registry = std::make_shared<ExecutorRegistry>(std::vector<std::shared_ptr<JobExecutor>> { executor });
    std::shared_ptr<FakeApprover> approver = std::make_shared<FakeApprover>();
    std::shared_ptr<FakeSink> sink = std::make_shared<FakeSink>();
    std::shared_ptr<FakePoster> poster = std::make_shared<FakePoster>();
    std::unique_ptr<JobRunner> runner;
    // Filled by the observer that restart() attaches. It is not cleared there, so it also shows
    // whether an answer from before a restart is reported a second time.
    std::vector<ActivityItem> activity;

    Device()
    {
        // Under this rule the job's own needsConfirm flag decides: act("j1") runs without a
        // question, act("j1", true) asks the approver first.
        for (const char* kind : { "test.act", "calendar.list" })
            policy->setRule(ApprovalRule::serverFlag(), JobKind(kind));
        // This kind asks too, but an approval that is to be remembered lets later jobs with the
        // same key run for 3600 s.
        policy->setRule(ApprovalRule::askUnlessAllowedFor(3600), JobKind("messages.send"));
        restart();
    }

    // A new program over the same files.
    void restart()
    {
        // Only the ledger and the runner are new. The ledger has to take its state from the
        // storage, while the policy, the store and the fakes live on, so run counts and sent
        // answers add up across a restart.
        ledger = std::make_shared<JobLedger>(storage, [this] { return now; });
        runner = std::make_unique<JobRunner>(registry, policy, store, ledger, approver, sink, poster, [this] { return now; });
        // The observer belongs to the runner, so each new runner needs it attached again or
        // activity stays empty.
        runner->observe({}, [this](const ActivityItem& item) { activity.push_back(item); });
    }

    // Blocks until the job has ended. A job held at a gate must go through deliverLater() instead,
    // because the line that opens the gate would otherwise not be reached.
    void deliver(Job job) { awaitTask(runner->handle(InboundMessage { std::move(job) })); }
    // A QCoro task starts at once and runs to its first suspension, so on return the job is
    // already claimed and waiting at whatever holds it. The caller must keep the task and await it
    // later.
    QCoro::Task<void> deliverLater(Job job) { return runner->handle(InboundMessage { std::move(job) }); }
    // With no decision the message still goes out, but carries an empty approval. An open question
    // then ends as approved by nobody, which is a timeout and not a denial.
    void decide(const QString& jobId, std::optional<Approval::Decision> decision)
    {
        std::optional<Approval> approval;
        if (decision)
            approval = Approval { *decision, "phone", 1 };
        awaitTask(runner->handle(InboundMessage { InboundMessage::Decision { jobId, approval } }));
    }
};

Job act(const QString& id = "j1", bool needsConfirm = false) { return makeJob(id, JobKind("test.act"), {}, needsConfirm, later); }

JobResult failure(const QString& id, const QString& text, ErrorCode code) { return JobResult::failure(id, text, code); }

// One situation and its whole expected outcome. A row without an answer must have sent and
// reported false, because the loop reads the answer whenever one of them is true.
struct Row {
    const char* name;
    // May be empty when the default Device already gives the situation; the loop tests it before
    // the call, since calling an empty std::function throws.
    std::function<void(Device&)> arrange;
    Job job;
    std::optional<JobResult> answer; // none: nothing is answered
    // False means that the ledger must hold no answer at all, which is checked as well.
    bool recorded;
    bool sent;
    // Counts calls to the observer, which is separate from sending: an answer repeated from the
    // ledger is sent but not reported.
    bool reported;
};

// Checks each way a single delivery of j1 can end. Two rows differ only in the kind of job: when
// the running mark cannot be stored, test.act is refused, because a restart could not tell that it
// had begun, while calendar.list may be run twice and so goes ahead.
TEST(JobRunnerTest, TableOfAnswers)
{
    // The text differs from the "done" of a real run, so a match proves that the answer came from
    // the ledger and the executor was not asked.
    const auto stored = JobResult::success("j1", "stored");
    const Row rows[] = {
        { "already answered", [&](Device& d) { d.ledger->claim("j1", d.now); d.ledger->finish(stored, later); },
          act(), stored, true, true, false },
        { "claimed and unfinished", [](Device& d) { d.ledger->claim("j1", d.now); }, act(), std::nullopt, false, false, false },
        { "stalled, stage by stage", [](Device& d) {
              // A mark counts as stalled only if an earlier ledger made it and it is 60 s old. The
              // claim is made at 1,000,000, the restart makes it an earlier run's, and the
              // delivery comes at 1,060,000. The row above has no restart, so its delivery is
              // ignored.
              d.ledger->claim("j1", d.now); d.ledger->setStage("j1", JobStage::waitingForTap); d.restart(); d.now += 60'000; },
          act(), JobResult::stalled("j1", JobStage::waitingForTap), true, true, false },
        { "expired", [](Device& d) { d.now = later; }, act(),
          failure("j1", "The job expired before this device could run it.", ErrorCode::timeout), true, true, true },
        { "no executor", {}, makeJob("j1", JobKind("mac.shell.run"), {}, false, later),
          failure("j1", "This device cannot do “mac.shell.run”.", ErrorCode::unsupported), true, true, true },
        { "precheck refuses", [](Device& d) { d.executor->precheckError = std::make_exception_ptr(ExecutorError("Name a file.", ErrorCode::invalidInput)); },
          act(), failure("j1", "Name a file.", ErrorCode::invalidInput), true, true, true },
        { "precheck fails otherwise", [](Device& d) { d.executor->precheckError = std::make_exception_ptr(std::runtime_error("disk gone")); },
          act(), failure("j1", "The device refused: disk gone", ErrorCode::failed), true, true, true },
        { "declined elsewhere", {}, [] { Job j = act(); j.approval = Approval { Approval::Decision::declined, "phone", 1 }; return j; }(),
          failure("j1", "The user declined.", ErrorCode::denied), true, true, true },
        { "person declines", [](Device& d) { d.approver->answer = ApprovalAnswer::decline(); }, act("j1", true),
          failure("j1", "The user declined.", ErrorCode::denied), true, true, true },
        { "no approval screen", [](Device& d) { d.approver->answer = ApprovalAnswer::noApprovalScreen(); }, act("j1", true),
          failure("j1", JobResult::noApprovalScreenText, ErrorCode::unsupported), true, true, true },
        { "cancelled with no decision", [](Device& d) { d.approver->answer = ApprovalAnswer::cancelled(); }, act("j1", true),
          failure("j1", "Nobody approved this on a paired device.", ErrorCode::timeout), true, true, true },
        { "already decided, nothing approved", [](Device& d) {
              // The approver says yes here, but the post of that decision is refused because one
              // was already made. The delivered job carries no approval, so the runner takes the
              // earlier decision to be a refusal and does not run the job.
              d.poster->failure = std::make_exception_ptr(BridgeError::http(409, "Decided.", QString("already_decided"))); },
          act("j1", true), failure("j1", "The user declined.", ErrorCode::denied), true, true, true },
        { "closed by the server", [](Device& d) {
              // The service has finished with this job, so the answer is only kept in the ledger;
              // it is neither sent nor reported.
              d.poster->failure = std::make_exception_ptr(BridgeError::http(410, "Gone.", QString("job_closed"))); },
          act("j1", true), failure("j1", "Closed by the server.", ErrorCode::cancelled), true, false, false },
        { "stale action", [](Device& d) {
              // The status is 409 here and in the already decided row, yet the outcomes differ, so
              // the code string and not the status must pick the case.
              d.poster->failure = std::make_exception_ptr(BridgeError::http(409, "Stale.", QString("stale_action"))); },
          act("j1", true), failure("j1", "Closed by the server.", ErrorCode::cancelled), true, false, false },
        { "approval report fails otherwise", [](Device& d) {
              // A failure with any other code does not undo the approval given on this device: the
              // job still runs and its result is sent.
              d.poster->failure = std::make_exception_ptr(BridgeError::http(500, "Oops.", QString("server_error"))); },
          act("j1", true), JobResult::success("j1", "done"), true, true, true },
        { "running stage not stored", [](Device& d) { d.storage->failSaveMarks = true; }, act(),
          failure("j1", JobResult::unrecordedText, ErrorCode::failed), true, true, true },
        { "running stage not stored, rerunnable", [](Device& d) { d.storage->failSaveMarks = true; },
          makeJob("j1", JobKind("calendar.list"), {}, false, later), JobResult::success("j1", "done"), true, true, true },
        { "executor fails", [](Device& d) { d.executor->runError = std::make_exception_ptr(ExecutorError("No such event.", ErrorCode::notFound)); },
          act(), failure("j1", "No such event.", ErrorCode::notFound), true, true, true },
        { "executor fails otherwise", [](Device& d) { d.executor->runError = std::make_exception_ptr(std::logic_error("bad state")); },
          act(), failure("j1", "The device could not do it: bad state", ErrorCode::failed), true, true, true },
        { "executor throws a bare value", [](Device& d) { d.executor->runError = std::make_exception_ptr(42); },
          act(), failure("j1", "The device could not do it: unknown error", ErrorCode::failed), true, true, true },
        { "executor returns", {}, act(), JobResult::success("j1", "done"), true, true, true },
        { "approved here", {}, act("j1", true), JobResult::success("j1", "done"), true, true, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new Device, so the shared id j1 finds no claim or answer from the row
        // before.
        Device device;
        if (row.arrange)
            row.arrange(device);
        device.deliver(row.job);
        const auto recorded = device.ledger->answer("j1");
        if (row.recorded)
            EXPECT_EQ(recorded, row.answer);
        else
            EXPECT_EQ(recorded, std::nullopt);
        // The answer is read only when the row expects one to be sent, so a row without an answer
        // is not dereferenced.
        EXPECT_EQ(device.sink->sent, row.sent ? std::vector<JobResult> { *row.answer } : std::vector<JobResult> {});
        EXPECT_EQ(device.activity.size(), row.reported ? 1u : 0u);
        // A failed EXPECT lets the test go on, so the list is checked again before front() is used
        // on it.
        if (row.reported && !device.activity.empty())
            EXPECT_EQ(device.activity.front().result, *row.answer);
    }
}

// Both jobs are declined here, but only the first has its decision posted to the service.
TEST(JobRunnerTest, DecisionsReportedToTheServiceOnlyForTrackedJobs)
{
    Device device;
    device.approver->answer = ApprovalAnswer::decline();
    device.deliver(act("tracked", true));
    Job held = act("held");
    // needsConfirm is false for this job, so it is the held list alone that makes the runner ask.
    // The refusal reaches the sink, while the poster's count stays at one.
    held.held = QStringList { "item" };
    device.deliver(held);
    ASSERT_EQ(device.poster->decisions.size(), 1u);
    // The expected digest comes from a second, equal job, so it must depend on what the job
    // contains and not on the delivered object.
    EXPECT_EQ(device.poster->decisions[0], (FakePoster::Decision { "tracked", ActionDigest::compute(act("tracked", true)), ApprovalChoice::decline }));
    EXPECT_EQ(device.sink->sent.back(), failure("held", "The user declined.", ErrorCode::denied));
}

TEST(JobRunnerTest, TwoDeliveriesAtOnceRunTheExecutorOnce)
{
    Device device;
    OneShot<bool> gate;
    // Stops the first run inside the executor, after the claim and before the result, until the
    // gate opens.
    device.executor->beforeRun = [gate](const Job&) -> QCoro::Task<void> { co_await gate; };
    auto first = device.deliverLater(act());
    // This delivery must return at once on finding the claim. If it waited for the first run the
    // test would hang, since the gate opens only after it.
    device.deliver(act());
    EXPECT_TRUE(device.sink->sent.empty()) << "the second delivery answers nothing";
    gate.resume(true);
    awaitTask(std::move(first));
    EXPECT_EQ(device.executor->runs, 1);
    EXPECT_EQ(device.sink->sent, std::vector<JobResult> { JobResult::success("j1", "done") });
}

TEST(JobRunnerTest, AfterARestartAnAnsweredJobIsAnsweredFromTheLedger)
{
    Device device;
    device.deliver(act());
    device.restart();
    // One second is well under the 60 s a stalled job needs, so a stored answer is shown to be
    // given without any wait.
    device.now += 1000;
    device.deliver(act());
    EXPECT_EQ(device.executor->runs, 1);
    // The answer goes out once for each delivery, although the executor ran once.
    EXPECT_EQ(device.sink->sent.size(), 2u);
    EXPECT_EQ(device.sink->sent[1], JobResult::success("j1", "done"));
    EXPECT_EQ(device.activity.size(), 1u) << "the stored answer is not reported again";
}

TEST(JobRunnerTest, MarkFromAnEarlierRun)
{
    Device device;
    // The claims and the stage are written straight to the ledger, to leave the marks of a program
    // that stopped midway: j1 was running, j2 was taken but had no stage yet.
    device.ledger->claim("j1", device.now, later);
    device.ledger->setStage("j1", JobStage::running);
    device.ledger->claim("j2", device.now, later);
    device.restart();

    // 59,000 ms after the claim is still inside the 60 s limit, so the job may yet be unfinished
    // elsewhere and gets no answer.
    device.now += 59'000;
    device.deliver(act("j1"));
    EXPECT_TRUE(device.sink->sent.empty()) << "59 s: ignored";

    // Brings the total to exactly 60,000 ms, so the limit itself already counts as stalled.
    device.now += 1'000;
    device.deliver(act("j1"));
    device.deliver(makeJob("j2", JobKind("calendar.list"), {}, false, later));
    EXPECT_EQ(device.executor->runs, 1) << "only the rerunnable kind runs again";
    ASSERT_EQ(device.sink->sent.size(), 2u);
    EXPECT_EQ(device.sink->sent[0], JobResult::stalled("j1", JobStage::running));
    EXPECT_TRUE(device.sink->sent[0].error->endsWith("It stopped while the action was running."));
    EXPECT_EQ(device.sink->sent[1], JobResult::success("j2", "done"));
}

// The answer's write fails after the job ran, and the program stops: the job must not run again.
TEST(JobRunnerTest, AJobWhoseAnswerWasNotStoredIsNeverRunAgain)
{
    Device device;
    device.deliver(act("kept"));
    // Only the write of answers fails from here on; marks are still stored, so the running mark of
    // "lost" is there to be found after the restart.
    device.storage->failSave = true;
    device.deliver(act("lost"));
    EXPECT_EQ(device.executor->runs, 2);
    device.restart();
    // Makes the mark of "lost" old enough to be stalled; the stored answer of "kept" does not
    // depend on the clock.
    device.now += 60'000;
    device.deliver(act("lost"));
    device.deliver(act("kept"));
    EXPECT_EQ(device.executor->runs, 2);
    // Two answers come from the first deliveries and two from those after the restart, in the
    // order delivered, so the new ones are at 2 and 3.
    ASSERT_EQ(device.sink->sent.size(), 4u);
    EXPECT_EQ(device.sink->sent[2], JobResult::stalled("lost", JobStage::running));
    EXPECT_EQ(device.sink->sent[3], JobResult::success("kept", "done"));
    EXPECT_EQ(device.ledger->answer("lost"), JobResult::stalled("lost", JobStage::running));
}

// A decision from elsewhere must end the question on this device, whichever way it goes.
TEST(JobRunnerTest, DecisionWhileTheQuestionIsOpen)
{
    struct Case {
        const char* name;
        std::optional<Approval::Decision> decision;
        JobResult answer;
    } cases[] = {
        { "approved elsewhere: runs", Approval::Decision::approved, JobResult::success("j1", "done") },
        { "declined elsewhere", Approval::Decision::declined, failure("j1", "The user declined.", ErrorCode::denied) },
        { "no approval in the decision", std::nullopt, failure("j1", "Nobody approved this on a paired device.", ErrorCode::timeout) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        // Makes the approver wait at its gate, so the job stops with its question open.
        device.approver->holdOpen = true;
        auto job = device.deliverLater(act("j1", true));
        // An assertion, because the steps below make sense only while the question is open;
        // without one, decide() would merely be kept for a later delivery.
        ASSERT_TRUE(device.runner->isAsking("j1"));
        EXPECT_EQ(device.ledger->stage("j1"), JobStage::waitingForTap);
        device.deliver(act("j1", true));
        EXPECT_TRUE(device.sink->sent.empty()) << "a delivery during the question does nothing";
        // Wakes the held job with the decision and cancels the approver's question, which is why
        // the job can end while the approver's gate is still closed.
        device.decide("j1", c.decision);
        awaitTask(std::move(job));
        EXPECT_EQ(device.approver->cancellations, 1);
        EXPECT_FALSE(device.runner->isAsking("j1"));
        EXPECT_EQ(device.sink->sent, std::vector<JobResult> { c.answer });
        // The decision came in from outside, so it is not posted back.
        EXPECT_TRUE(device.poster->decisions.empty());
        device.approver->gate.resume(true); // the approver's late answer is dropped
        QCoreApplication::processEvents();
    }
}

TEST(JobRunnerTest, LostEndsAnOpenQuestion)
{
    Device device;
    device.approver->holdOpen = true;
    auto job = device.deliverLater(act("j1", true));
    // Losing the job ends the question just as a decision without an approval does: nobody
    // approved, so it is a timeout.
    awaitTask(device.runner->handle(InboundMessage { InboundMessage::Lost { "j1" } }));
    awaitTask(std::move(job));
    device.approver->gate.resume(true);
    // Gives the late approval its turn in the event loop before the sink is checked, so a second
    // answer caused by it would show up there.
    QCoreApplication::processEvents();
    EXPECT_EQ(device.sink->sent, std::vector<JobResult> { failure("j1", "Nobody approved this on a paired device.", ErrorCode::timeout) });
}

// A decision may overtake its job. The runner keeps it by job id and fills it into the job on
// delivery, so no question is asked and the observer sees the approval.
TEST(JobRunnerTest, DecisionBeforeDeliveryIsFilledIn)
{
    Device device;
    device.decide("j1", Approval::Decision::approved);
    device.deliver(act("j1", true));
    EXPECT_TRUE(device.approver->requests.empty());
    ASSERT_EQ(device.activity.size(), 1u);
    EXPECT_TRUE(device.activity[0].job.approval.has_value());
}

TEST(JobRunnerTest, RememberingAnApproval)
{
    Device device;
    // What is remembered is the kind together with this key, so an allowance for chat-1 covers
    // messages.send with the same key.
    device.executor->key = "chat-1";
    // The argument asks for the approval to be remembered; the rule of the job's kind decides
    // whether that means a timed allowance or a stored pair.
    device.approver->answer = ApprovalAnswer::approve(true);
    device.deliver(makeJob("m1", JobKind("messages.send"), {}, true, later));
    ASSERT_EQ(device.approver->requests.size(), 1u);
    const ApprovalRequest& request = device.approver->requests[0];
    EXPECT_EQ(request.allowFor, 3600.0);
    EXPECT_EQ(request.allowLabel, QString("Allow replies in this conversation for the next hour"));
    EXPECT_TRUE(request.offerAlwaysAllow);
    EXPECT_FALSE(request.runsElsewhere);
    EXPECT_EQ(request.digest, ActionDigest::compute(makeJob("m1", JobKind("messages.send"), {}, true, later)));
    EXPECT_TRUE(device.policy->isAllowedForAWhile(JobKind("messages.send"), "chat-1")) << "an allowance, not a remembered pair";
    EXPECT_TRUE(device.store->all().empty());

    // This job also has needsConfirm set, so only the allowance from m1 can explain why the
    // approver gets no second request.
    device.deliver(makeJob("m2", JobKind("messages.send"), {}, true, later));
    EXPECT_EQ(device.approver->requests.size(), 1u) << "the allowance lets the next one run";

    // Under this rule the same remembered approval goes into the store for good, instead of into
    // the policy for an hour.
    device.policy->setRule(ApprovalRule::askUnlessAlwaysAllowed(), JobKind("test.act"));
    device.deliver(act("a1", true));
    EXPECT_TRUE(device.store->contains(JobKind("test.act"), "chat-1"));

    device.executor->confirm = true; // a job that changes things is never remembered
    device.deliver(act("a2", true));
    // The pair test.act and chat-1 is already stored, yet a2 must still be asked about. Without a
    // new request, back() would still be the one of a1.
    EXPECT_FALSE(device.approver->requests.back().offerAlwaysAllow);
}

// The quiet flag holds back only the call to the observer; the ledger and the sink get the answer
// as usual.
TEST(JobRunnerTest, QuietJobIsRecordedAndSentButNotReported)
{
    Device device;
    Job quiet = act();
    quiet.quiet = true;
    device.deliver(quiet);
    EXPECT_EQ(device.sink->sent.size(), 1u);
    EXPECT_TRUE(device.ledger->answer("j1"));
    EXPECT_TRUE(device.activity.empty());
}

// Global because Qt takes a plain function as message handler, which cannot capture a list owned
// by the test.
QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); }

TEST(JobRunnerTest, UnsentAnswerIsLoggedOnceAndSentOnTheNextDelivery)
{
    Device device;
    // The percent signs here and in the job id would be read as placeholders if either text were
    // used as a format string; the logged line must show them unchanged.
    device.sink->failure = std::make_exception_ptr(BridgeError::http(503, "Service %s unavailable %n"));
    logged.clear();
    // The handler applies to the whole process, so the previous one is put back right after the
    // delivery and before the checks.
    const auto previous = qInstallMessageHandler(keepLog);
    device.deliver(act("job-%s"));
    qInstallMessageHandler(previous);
    EXPECT_EQ(logged, QStringList { "Tandrel: the answer to job job-%s was not sent (Service %s unavailable %n); it is kept "
                                    "and sent again on the next delivery." });

    device.sink->failure = nullptr;
    device.deliver(act("job-%s"));
    // The second delivery takes the answer from the ledger, so the run count stays at one even
    // though the first send failed.
    EXPECT_EQ(device.executor->runs, 1);
    EXPECT_EQ(device.sink->sent, std::vector<JobResult> { JobResult::success("job-%s", "done") });
}

TEST(JobRunnerTest, HoldAwakeIsReleasedAfterTheJob)
{
    Device device;
    QStringList events;
    // Replaces the runner to pass the hook that keeps the device awake. It returns a release
    // function, which the runner must call once the job has ended.
    device.runner = std::make_unique<JobRunner>(
        device.registry, device.policy, device.store, device.ledger, device.approver, device.sink, device.poster,
        [&device] { return device.now; }, std::nullopt, [&events](QString jobId) -> QCoro::Task<JobRunner::Release> {
            events.append("hold " + jobId);
            co_return [&events]() -> QCoro::Task<void> {
                events.append("release");
                co_return;
            };
        });
    device.executor->beforeRun = [&events](const Job&) -> QCoro::Task<void> {
        events.append("run");
        co_return;
    };
    device.deliver(act());
    EXPECT_EQ(events, (QStringList { "hold j1", "run", "release" }));
}

TEST(JobRunnerTest, DeferredRunRunsTheJobTheServiceReturns)
{
    Device device;
    // The arguments differ from those of the job given to run(), so the activity shows which of
    // the two was carried out.
    Job returned = act("j1");
    returned.args = { { "fresh", true } };
    int claims = 0;
    // A coroutine lambda reads its captures through the closure object, so the closure is kept in
    // a named variable that outlives the runs awaited below.
    const auto claimed = [&](QString) -> QCoro::Task<ClaimOutcome> {
        ++claims;
        co_return ClaimOutcome::claimed(returned);
    };
    const auto refused = [&](QString) -> QCoro::Task<ClaimOutcome> {
        ++claims;
        co_return ClaimOutcome::refused();
    };
    // A refused claim makes run() return false with nothing run, so j2 leaves no activity.
    EXPECT_FALSE(awaitTask(device.runner->run(act("j2"), true, refused)));
    EXPECT_TRUE(awaitTask(device.runner->run(act("j1"), true, claimed)));
    // With false as the second argument the job runs as given and the claim function is not
    // called: claims stays at 2, one each for j2 and j1.
    EXPECT_TRUE(awaitTask(device.runner->run(act("j3"), false, claimed)));
    EXPECT_EQ(claims, 2);
    ASSERT_EQ(device.activity.size(), 2u);
    EXPECT_EQ(device.activity[0].job.args, returned.args);
}

TEST(JobRunnerTest, OnTheMacAQuestionEndsUnsupportedAndIsRecorded)
{
    Device device;
    auto log = std::make_shared<RecordingActivity>();
    device.runner = std::make_unique<JobRunner>(device.registry, device.policy, device.store, device.ledger,
                                                std::make_shared<MacApprover>(log), device.sink, device.poster,
                                                [&device] { return device.now; });
    // The replaced runner took its observer with it, so the reporter is attached to the new one.
    device.runner->observe({}, FailedJobActivity::reporter(log));
    device.executor->description = "Do the thing";
    device.deliver(act("j1", true));
    device.deliver(act("j2"));
    device.deliver([] { Job j = act("j3"); j.approval = Approval { Approval::Decision::declined, "phone", 1 }; return j; }());
    // Entries reach the log through the event loop, after deliver() has returned, so the loop is
    // run until all three are there.
    ASSERT_TRUE(spinUntil([&] { return log->entries.size() == 3; }));
    EXPECT_EQ(device.sink->sent[0], failure("j1", JobResult::noApprovalScreenText, ErrorCode::unsupported));
    using Kind = ActivitySink::Kind;
    // j1 leaves two entries, one for the question that could not be asked and one for its failure.
    // j2 succeeds and leaves none; j3 was declined elsewhere and gets a kind of its own.
    const std::vector<std::pair<Kind, QString>> expected {
        { Kind::failed, "Not run, because it asked for a tap on this Mac: Do the thing" },
        { Kind::failed, "An action: " + JobResult::noApprovalScreenText },
        { Kind::declined, "An action: The user declined." },
    };
    EXPECT_EQ(log->entries, expected);
}

TEST(JobRunnerTest, ActivityReporterWritesNothingOnceTheLogIsGone)
{
    auto log = std::make_shared<RecordingActivity>();
    const auto report = FailedJobActivity::reporter(log);
    report(ActivityItem { act(), failure("j1", "Nope.", ErrorCode::failed), 1 });
    // Must come before the event loop runs, while the entry is still waiting to be written. It
    // destroys the log only if the reporter holds no owning pointer to it.
    log.reset();
    QCoreApplication::processEvents(); // must not touch the destroyed log
    SUCCEED();
}

} // namespace
} // namespace tandrel

namespace tandrel {
namespace {

// Runs the event loop until the sink has sent an answer to the job, or the time is up.
bool answeredWithin(const Device& device, const QString& jobId, std::chrono::milliseconds limit)
{
    const auto sent = [&] {
        return std::any_of(device.sink->sent.begin(), device.sink->sent.end(), [&](const JobResult& result) { return result.jobId == jobId; });
    };
    // Measures real time and not the Device's clock, because worker threads take real time to
    // finish.
    QDeadlineTimer deadline(limit);
    // Each pass handles events for at most 10 ms, so the sink and the deadline are looked at again
    // soon.
    while (!sent() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more, since the answer may have arrived in the very pass in which the time ran
    // out.
    return sent();
}

} // namespace

TEST(JobRunnerTest, JobsOfOneServiceStuckOnWorkersLeaveTheOtherServicesAnswering)
{
    Device device;
    // Each stuck job holds a worker until the test lets it go, as an open of a pipe with no writer would.
    auto release = std::make_shared<std::promise<void>>();
    // A shared future, because many workers wait on it at once and each needs its own copy.
    const std::shared_future<void> released = release->get_future().share();
    const auto stuck = std::make_shared<FakeExecutor>(std::vector<JobKind> { JobKind("stuck.read") }, QStringList { "stuck" });
    stuck->beforeRun = [released](const Job&) -> QCoro::Task<void> {
        // The wait blocks a worker thread and not this one, which has to go on handling events for
        // the other job.
        QCoro::Task<bool> blocking = Async::onWorker([released] {
            released.wait();
            return true;
        });
        co_await std::move(blocking);
    };
    device.registry->registerExecutor(stuck);
    device.policy->setRule(ApprovalRule::serverFlag(), JobKind("stuck.read"));
    // This executor needs a worker too, so its job can be answered only if the stuck service has
    // not taken them all.
    device.executor->beforeRun = [](const Job&) -> QCoro::Task<void> {
        QCoro::Task<bool> working = Async::onWorker([] { return true; });
        co_await std::move(working);
    };

    std::vector<QCoro::Task<void>> held;
    // Sixteen jobs are delivered, but only ServiceSlots::perService of them reach the executor;
    // the rest wait for a slot and hold no worker.
    for (int i = 0; i < 16; ++i)
        held.push_back(device.deliverLater(makeJob(QString("stuck-%1").arg(i), JobKind("stuck.read"), {}, false, later)));
    auto other = device.deliverLater(act("other"));
    EXPECT_TRUE(answeredWithin(device, "other", std::chrono::seconds(10))) << "another service's job waits for a worker";
    EXPECT_EQ(stuck->runs, ServiceSlots::perService) << "the stuck service's further jobs wait their turn";

    // Must come before the tasks are awaited, or they would not end. The jobs still waiting for a
    // slot then find the future ready and pass straight through.
    release->set_value();
    for (QCoro::Task<void>& job : held)
        awaitTask(std::move(job));
    awaitTask(std::move(other));
    EXPECT_EQ(stuck->runs, 16);
    // Sixteen stuck jobs and the one of the other service, with one answer each.
    EXPECT_EQ(device.sink->sent.size(), 17u);
}

} // namespace tandrel
