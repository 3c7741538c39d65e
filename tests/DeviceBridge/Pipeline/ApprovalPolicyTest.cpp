/*
 * Checks how ApprovalPolicy turns a job's flags, the executor's insistence and a remembered key
 * into run, ask or declined. The fixture shares one store and one settable clock with the policy,
 * so rules set, pairs stored and timed allowances all feed the same verdict call. A table covers
 * which input wins over which, and the later tests cover kind matching, the ends of timed
 * allowances and when remembering may be offered.
 */
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"

#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "support/FakeExecutor.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using V = ApprovalVerdict;

class ApprovalPolicyTest : public testing::Test {
protected:
    // In seconds, the unit of the allowance windows. Tests move it forward to let a window run
    // out.
    double now = 1'000;
    std::shared_ptr<MemoryAlwaysAllowStore> store = std::make_shared<MemoryAlwaysAllowStore>();
    // Comes last because it takes the store while being constructed, and members are initialised
    // in declaration order.
    ApprovalPolicy policy { store, ApprovalPolicy::defaultRules(), [this] { return now; } };
};

// Filled by position in the tables below: { true } sets needsConfirm, { false, true } sets
// autonomous, and a third value gives a decision made elsewhere. What is left out stays unset,
// which for the optionals is different from false or empty.
struct Flags {
    bool needsConfirm = false;
    std::optional<bool> autonomous;
    std::optional<Approval::Decision> approval;
    std::optional<QStringList> held;
};

Job jobWith(const JobKind& kind, Flags flags, JSONObject args = {})
{
    Job job = makeJob("j1", kind, std::move(args), flags.needsConfirm);
    job.autonomous = flags.autonomous;
    job.held = flags.held;
    // A job without a decision keeps no approval at all, so that "not decided yet" and "declined"
    // stay apart.
    if (flags.approval)
        job.approval = Approval { *flags.approval, "phone", 1 };
    return job;
}

// Takes a JSONValue and not a string so that a row can pass a number where a name belongs.
JSONObject characteristic(const JSONValue& name) { return { { "characteristic", name } }; }

TEST_F(ApprovalPolicyTest, DecisionTable)
{
    // Gives this kind a rule that honours remembered pairs; its row below then runs with key
    // Finder even though needsConfirm is set.
    policy.setRule(ApprovalRule::askUnlessAlwaysAllowed(), JobKind("mac.ui.click"));
    store->add(JobKind("mac.ui.click"), "Finder");
    store->add(JobKind("shortcut.run"), "Morning");
    // The rows pin the precedence. A decision made elsewhere wins over the hard-tap list, the
    // executor and autonomy. A non-empty held list asks despite autonomy. Autonomy passes the
    // hard-tap list and the executor, but not needsConfirm on keychain.use, nor a health job. A
    // remembered pair does not override an insisting executor. For home.set, a missing, unknown or
    // non-text characteristic asks, so that anything not recognised reaches the user.
    struct Case {
        const char* name;
        Job job;
        bool deviceForcesConfirm;
        std::optional<QString> key;
        ApprovalVerdict verdict;
    } cases[] = {
        { "approved elsewhere beats the hard-tap list", jobWith(JobKind("keychain.use"), { true, {}, Approval::Decision::approved }), true, {}, V::run },
        { "declined elsewhere beats autonomy", jobWith(JobKind("home.list"), { false, true, Approval::Decision::declined }), false, {}, V::declined },
        { "held asks", jobWith(JobKind("home.list"), { false, true, {}, QStringList { "x" } }), false, {}, V::ask },
        { "empty held counts as absent", jobWith(JobKind("home.list"), { false, {}, {}, QStringList {} }), false, {}, V::run },
        { "autonomous hard tap runs", jobWith(JobKind("keychain.use"), { false, true }), false, {}, V::run },
        { "autonomous with the flag asks", jobWith(JobKind("keychain.use"), { true, true }), false, {}, V::ask },
        { "autonomous health keeps its tap", jobWith(JobKind("health.create"), { false, true }), false, {}, V::ask },
        { "autonomous beats the executor", jobWith(JobKind("drive.write"), { false, true }), true, {}, V::run },
        { "server flag off runs", jobWith(JobKind("home.list"), {}), false, {}, V::run },
        { "server flag on asks", jobWith(JobKind("home.list"), { true }), false, {}, V::ask },
        { "executor insists", jobWith(JobKind("home.list"), {}), true, {}, V::ask },
        { "kind without a rule asks", jobWith(JobKind("mac.shell.run"), {}), false, {}, V::ask },
        { "keychain prefix is a hard tap", jobWith(JobKind("keychain.export"), {}), false, {}, V::ask },
        { "wallet prefix is a hard tap", jobWith(JobKind("wallet.balance"), {}), false, {}, V::ask },
        { "home.set known characteristic runs", jobWith(JobKind("home.set"), {}, characteristic("powerState")), false, {}, V::run },
        { "home.set door characteristic asks", jobWith(JobKind("home.set"), {}, characteristic("targetLockMechanismState")), false, {}, V::ask },
        { "home.set security characteristic asks", jobWith(JobKind("home.set"), {}, characteristic("lockTargetState")), false, {}, V::ask },
        { "home.set unknown characteristic asks", jobWith(JobKind("home.set"), {}, characteristic("wobble")), false, {}, V::ask },
        { "home.set without characteristic asks", jobWith(JobKind("home.set"), {}), false, {}, V::ask },
        { "home.set number characteristic asks", jobWith(JobKind("home.set"), {}, characteristic(3)), false, {}, V::ask },
        { "home.set door, approved elsewhere", jobWith(JobKind("home.set"), { false, {}, Approval::Decision::approved }, characteristic("targetDoorState")), false, {}, V::run },
        { "home.set door, autonomous", jobWith(JobKind("home.set"), { false, true }, characteristic("targetDoorState")), false, {}, V::run },
        { "remembered pair runs", jobWith(JobKind("shortcut.run"), {}), false, QString("Morning"), V::run },
        { "remembered pair, other key", jobWith(JobKind("shortcut.run"), {}), false, QString("Evening"), V::ask },
        { "remembered pair, executor insists", jobWith(JobKind("shortcut.run"), {}), true, QString("Morning"), V::ask },
        { "remembered pair, no key", jobWith(JobKind("shortcut.run"), {}), false, {}, V::ask },
        { "remembered pair under a set rule", jobWith(JobKind("mac.ui.click"), { true }), false, QString("Finder"), V::run },
        { "remembered pair, rule does not allow it", jobWith(JobKind("home.scene"), {}), false, QString("Morning"), V::ask },
    };
    // All rows share the policy and store prepared above, and the name tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(policy.verdict(c.job, c.deviceForcesConfirm, c.key), c.verdict) << c.name;
}

TEST_F(ApprovalPolicyTest, HardTapAndKeepsItsTap)
{
    // Adding or removing a hard-tap kind must be matched here, which keeps such a change from
    // passing unnoticed.
    EXPECT_EQ(ApprovalPolicy::hardTapKinds().size(), 19);
    EXPECT_TRUE(ApprovalPolicy::isHardTap(jobWith(JobKind("mac.safari.autofill"), {})));
    // Sharing the mac.safari prefix with a listed kind is not enough to be a hard tap.
    EXPECT_FALSE(ApprovalPolicy::isHardTap(jobWith(JobKind("mac.safari.open"), {})));
    EXPECT_TRUE(ApprovalPolicy::keepsItsTap(jobWith(JobKind("health.summary"), {})));
    // The health match must stop at the dot, or a kind that merely starts with the same letters
    // would count.
    EXPECT_FALSE(ApprovalPolicy::keepsItsTap(jobWith(JobKind("healthy.summary"), {})));
}

TEST_F(ApprovalPolicyTest, TimeLimitedAllowances)
{
    const JobKind kind("messages.send");
    policy.setRule(ApprovalRule::askUnlessAllowedFor(600), kind);
    const Job job = jobWith(kind, { true });
    const std::optional<QString> chat = QString("chat-1");

    // The job carries the server's flag, so the later run verdicts show that an allowance covers a
    // flagged job too.
    EXPECT_EQ(policy.verdict(job, false, chat), V::ask);
    policy.allowForAWhile(kind, *chat);
    EXPECT_EQ(policy.verdict(job, false, chat), V::run);
    EXPECT_EQ(policy.verdict(job, false, QString("chat-2")), V::ask) << "another key";
    EXPECT_EQ(policy.verdict(job, true, chat), V::ask) << "the executor insists";
    // The allowance began at 1,000 and lasts 600 seconds: at 1,599.999 it still holds, at 1,600 it
    // is over. The end itself is outside the window.
    now += 599.999;
    EXPECT_EQ(policy.verdict(job, false, chat), V::run);
    now += 0.001;
    EXPECT_EQ(policy.verdict(job, false, chat), V::ask) << "ends at 600 seconds";
    EXPECT_FALSE(policy.isAllowedForAWhile(kind, *chat));

    // A new allowance counts from the present clock reading, so the expired one does not stand in
    // its way.
    policy.allowForAWhile(kind, *chat);
    EXPECT_TRUE(policy.isAllowedForAWhile(kind, *chat));
    // The clock has not moved since the allowance was given, so the ask that follows comes from
    // this call and not from expiry.
    policy.endAllowances();
    EXPECT_EQ(policy.verdict(job, false, chat), V::ask);

    // Without a window there is no end to compute, so the call must leave nothing behind.
    policy.allowForAWhile(JobKind("shortcut.run"), "Morning"); // its rule has no window
    EXPECT_FALSE(policy.isAllowedForAWhile(JobKind("shortcut.run"), "Morning"));
}

TEST_F(ApprovalPolicyTest, RulesAndOfferToRemember)
{
    EXPECT_EQ(policy.rule(JobKind("home.scene")), ApprovalRule::alwaysAskRule());
    // A kind nobody listed still gets a rule, and the table above shows that such a kind asks.
    EXPECT_EQ(policy.rule(JobKind("unknown.kind")), (ApprovalRule { true, false, std::nullopt }));
    policy.setRule(ApprovalRule::serverFlag(), JobKind("home.scene"));
    EXPECT_EQ(policy.rule(JobKind("home.scene")), ApprovalRule::serverFlag());
    // Lets messages.send qualify below through a time window, where shortcut.run qualifies through
    // its permanent memory.
    policy.setRule(ApprovalRule::askUnlessAllowedFor(60), JobKind("messages.send"));

    // The offer needs all of these together: a key to remember, a rule that can remember it, an
    // executor that does not insist and no held entries. Each refusal below breaks one of them.
    const std::optional<QString> key = QString("k");
    EXPECT_TRUE(policy.mayOfferAlwaysAllow(jobWith(JobKind("shortcut.run"), {}), false, key));
    EXPECT_TRUE(policy.mayOfferAlwaysAllow(jobWith(JobKind("messages.send"), {}), false, key));
    EXPECT_FALSE(policy.mayOfferAlwaysAllow(jobWith(JobKind("shortcut.run"), {}), true, key));
    EXPECT_FALSE(policy.mayOfferAlwaysAllow(jobWith(JobKind("shortcut.run"), {}), false, std::nullopt));
    EXPECT_FALSE(policy.mayOfferAlwaysAllow(jobWith(JobKind("shortcut.run"), { false, {}, {}, QStringList { "x" } }), false, key));
    EXPECT_FALSE(policy.mayOfferAlwaysAllow(jobWith(JobKind("home.list"), {}), false, key));
}

} // namespace
} // namespace tandrel
