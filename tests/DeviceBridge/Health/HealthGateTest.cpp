/*
 * Checks the gate that stands between jobs and a Health store. Switched off, it hides the
 * capability and refuses jobs itself; switched on, it passes precheck and run to the store, but
 * gives its own description and no always-allow key. Most tests call the gate directly over a fake
 * store that counts its calls and throws the errors it is given. The last one puts the gate behind
 * a real JobRunner, where policy, gate, approver and sink work together.
 */
#include "DeviceBridge/Health/HealthGate.h"

#include "DeviceBridge/Health/Health.h"
#include "DeviceBridge/Health/HealthText.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Pipeline/FileLedgerStorage.h"
#include "DeviceBridge/Pipeline/JobRunner.h"
#include "DeviceBridge/Pipeline/MacApprover.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "support/Await.h"
#include "support/FakeExecutor.h"
#include "support/PipelineFakes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace tandrel {
namespace {

// The store has a description and a key of its own, so that a test can tell whether an answer came
// from the gate or was passed on from the store.
std::shared_ptr<FakeExecutor> healthStore()
{
    auto store = std::make_shared<FakeExecutor>(Health::allKinds(), QStringList { Health::capability });
    store->description = "The store's own words";
    store->key = "store key";
    return store;
}

TEST(HealthGateTest, OffHidesAndRefusesWithoutTouchingTheStore)
{
    auto store = healthStore();
    // The first function tells whether Health is on, the second whether reads are allowed without
    // asking.
    HealthGate gate(store, [] { return false; }, [] { return true; });
    EXPECT_TRUE(gate.capabilities().isEmpty());
    EXPECT_EQ(gate.kinds(), Health::allKinds()) << "jobs keep reaching the gate";
    const Job job = makeJob("j1", JobKind::healthSummary);
    EXPECT_EQ(executorErrorOf(gate.precheck(job)),
              ExecutorError("Apple Health is turned off in the Tandrel app on this iPhone. Only the user can turn it on there.", ErrorCode::failed));
    EXPECT_EQ(executorErrorOf(gate.run(job)), ExecutorError("Apple Health is turned off in the Tandrel app on this iPhone.", ErrorCode::failed));
    // Counts don't go below zero, so a sum of 0 means that neither call got through to the store.
    EXPECT_EQ(store->prechecks + store->runs, 0);
}

TEST(HealthGateTest, OnPassesThroughAndAsksByTheHealthRule)
{
    auto store = healthStore();
    HealthGate gate(store, [] { return true; }, [] { return false; });
    EXPECT_EQ(gate.capabilities(), QStringList { "health" });

    const Job summary = makeJob("j1", JobKind::healthSummary, *JSONValue::object({ { "types", JSONValue::array({ "steps" }) } }).objectValue());
    EXPECT_EQ(awaitTask(gate.run(summary)), JSONValue("done"));
    EXPECT_NO_THROW(awaitTask(gate.precheck(summary)));
    EXPECT_EQ(store->runs, 1);
    EXPECT_EQ(store->prechecks, 1);
    EXPECT_EQ(awaitTask(gate.describe(summary)), HealthText::describe(summary));
    EXPECT_EQ(awaitTask(gate.alwaysAllowKey(summary)), std::nullopt);

    // An error from the store must come out of the gate with the same text and the same code,
    // unlike the gate's own refusal when it is off.
    store->runError = std::make_exception_ptr(ExecutorError(Health::lockedMessage, ErrorCode::permissionNeeded));
    store->precheckError = std::make_exception_ptr(ExecutorError("\"type\" is required.", ErrorCode::invalidInput));
    EXPECT_EQ(executorErrorOf(gate.run(summary)), ExecutorError(Health::lockedMessage, ErrorCode::permissionNeeded));
    EXPECT_EQ(executorErrorOf(gate.precheck(summary)), ExecutorError("\"type\" is required.", ErrorCode::invalidInput));

    // Where the Health rule does not ask, the store's own answer stands.
    for (const bool storeConfirms : { false, true }) {
        store->confirm = storeConfirms;
        for (const JobKind& kind : Health::allKinds()) {
            const Job job = makeJob("j2", kind);
            // Either side is enough to make the gate ask: a store that doesn't confirm can't lift
            // the Health rule, and a store that confirms adds a question where the rule has none.
            // The false matches the gate's second switch above.
            EXPECT_EQ(awaitTask(gate.mustConfirm(job)), Health::asks(kind, false) || storeConfirms) << kind.rawValue.toStdString();
            EXPECT_EQ(awaitTask(gate.alwaysAllowKey(job)), std::nullopt) << kind.rawValue.toStdString();
        }
    }
}

TEST(HealthGateTest, SwitchesAreReadAtEveryCall)
{
    auto store = healthStore();
    // The gate gets functions that read these flags, so a changed flag counts from the next call
    // on, with no new gate.
    std::atomic<bool> on = false;
    std::atomic<bool> readsAllowed = false;
    HealthGate gate(store, [&] { return on.load(); }, [&] { return readsAllowed.load(); });
    const Job job = makeJob("j1", JobKind::healthSamples);

    EXPECT_TRUE(gate.capabilities().isEmpty());
    EXPECT_TRUE(executorErrorOf(gate.run(job)));
    on = true;
    EXPECT_EQ(gate.capabilities(), QStringList { "health" });
    EXPECT_EQ(awaitTask(gate.run(job)), JSONValue("done"));
    EXPECT_TRUE(awaitTask(gate.mustConfirm(job)));
    readsAllowed = true;
    EXPECT_FALSE(awaitTask(gate.mustConfirm(job)));
    on = false;
    EXPECT_TRUE(executorErrorOf(gate.precheck(job)));
    // run was called twice, but the first call came while the gate was off and never reached the
    // store.
    EXPECT_EQ(store->runs, 1);
}

TEST(HealthGateTest, InstallWritesTheRuleOfEveryKind)
{
    ApprovalPolicy policy(std::make_shared<MemoryAlwaysAllowStore>(), {}, [] { return 0.0; });
    // Two kinds have a rule beforehand, so the loop below also shows that install replaces rules
    // and doesn't just fill gaps.
    policy.setRule(ApprovalRule::askUnlessAllowedFor(600), JobKind::healthSummary);
    policy.setRule(ApprovalRule::askUnlessAlwaysAllowed(), JobKind::healthCreate);
    HealthGate::install(policy);

    // health.summary is not in this set although the gate asks about it while reads aren't
    // allowed. A stored rule can't follow that switch, so the gate's mustConfirm adds the question
    // at each call.
    const QSet<QString> asking { "health.records", "health.documents", "health.create", "health.import",
                                 "health.workout_create", "health.document_import" };
    int rules = 0;
    for (const JobKind& kind : Health::allKinds()) {
        ++rules;
        const ApprovalRule expected { asking.contains(kind.rawValue), false, std::nullopt };
        EXPECT_EQ(policy.rule(kind), expected) << kind.rawValue.toStdString();
    }
    // A kind added to or taken from allKinds fails here, so that its rule gets decided on purpose.
    EXPECT_EQ(rules, 13);
}

// A device whose Health store sits behind the gate, answered by a real runner over a ledger on disk,
// asking the way the Mac does: it has no approval screen.
struct Device {
    QTemporaryDir folder;
    std::atomic<bool> readsAllowed = false;
    std::shared_ptr<FakeExecutor> store = healthStore();
    std::shared_ptr<MemoryAlwaysAllowStore> allowed = std::make_shared<MemoryAlwaysAllowStore>();
    std::shared_ptr<ApprovalPolicy> policy = std::make_shared<ApprovalPolicy>(allowed, ApprovalPolicy::defaultRules(), [] { return 0.0; });
    std::shared_ptr<FakeSink> sink = std::make_shared<FakeSink>();
    std::shared_ptr<RecordingActivity> log = std::make_shared<RecordingActivity>();
    // Declared last and so destroyed first, while the folder, the flag and the other members are
    // still alive.
    std::unique_ptr<JobRunner> runner;

    Device()
    {
        // The second function holds this, so a Device has to stay where it was built.
        auto gate = std::make_shared<HealthGate>(store, [] { return true; }, [this] { return readsAllowed.load(); });
        // Comes after the default rules were given to the policy, so the Health rules win for
        // their kinds.
        HealthGate::install(*policy);
        runner = std::make_unique<JobRunner>(
            std::make_shared<ExecutorRegistry>(std::vector<std::shared_ptr<JobExecutor>> { gate }), policy, allowed,
            std::make_shared<JobLedger>(std::make_shared<FileLedgerStorage>(folder.filePath("job-ledger.json"))),
            std::make_shared<MacApprover>(log), sink, std::make_shared<FakePoster>(), [] { return 0.0; });
    }

    // Sends one autonomous job through the runner and gives its result. The result may reach the
    // sink after handle has ended, so this waits until the sink holds more than before and takes
    // the last entry; that fits only one job at a time.
    JobResult answer(const QString& id, const JobKind& kind)
    {
        Job job = makeJob(id, kind);
        job.autonomous = true;
        const std::size_t before = sink->sent.size();
        awaitTask(runner->handle(InboundMessage { std::move(job) }));
        EXPECT_TRUE(spinUntil([&] { return sink->sent.size() > before; }));
        return sink->sent.back();
    }
};

TEST(HealthGateTest, ThroughTheRunnerAutonomyDoesNotSkipTheHealthRules)
{
    Device device;
    const JobResult unsupported = JobResult::failure("j1", JobResult::noApprovalScreenText, ErrorCode::unsupported);
    EXPECT_EQ(device.answer("j1", JobKind::healthRecords), unsupported);
    EXPECT_EQ(device.answer("j2", JobKind::healthTypes), JobResult::success("j2", "done"));

    EXPECT_EQ(device.answer("j3", JobKind::healthSummary),
              JobResult::failure("j3", JobResult::noApprovalScreenText, ErrorCode::unsupported));
    // The same kind was refused as j3 and now runs as j4, with only the flag changed. Documents
    // are still refused as j5, because their rule asks even when reads are allowed.
    device.readsAllowed = true;
    EXPECT_EQ(device.answer("j4", JobKind::healthSummary), JobResult::success("j4", "done"));
    EXPECT_EQ(device.answer("j5", JobKind::healthDocuments),
              JobResult::failure("j5", JobResult::noApprovalScreenText, ErrorCode::unsupported));
    // Only j2 and j4 ran; the three refused jobs never got to the store's run.
    EXPECT_EQ(device.store->runs, 2);
    ASSERT_FALSE(device.log->entries.empty());
    // The first line belongs to j1 and must carry the gate's wording, not the store's own
    // description.
    EXPECT_EQ(device.log->entries.front().second,
              MacApprover::linePrefix + HealthText::describe(makeJob("j1", JobKind::healthRecords)));
}

} // namespace
} // namespace tandrel
