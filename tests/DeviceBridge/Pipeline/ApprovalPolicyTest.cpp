#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "support/FakeExecutor.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using V = ApprovalVerdict;

class ApprovalPolicyTest : public testing::Test {
protected:
    double now = 1'000;
    std::shared_ptr<MemoryAlwaysAllowStore> store = std::make_shared<MemoryAlwaysAllowStore>();
    ApprovalPolicy policy { store, ApprovalPolicy::defaultRules(), [this] { return now; } };
};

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
    if (flags.approval)
        job.approval = Approval { *flags.approval, "phone", 1 };
    return job;
}

JSONObject characteristic(const JSONValue& name) { return { { "characteristic", name } }; }

TEST_F(ApprovalPolicyTest, DecisionTable)
{
    policy.setRule(ApprovalRule::askUnlessAlwaysAllowed(), "mac.ui.click");
    store->add("mac.ui.click", "Finder");
    store->add("shortcut.run", "Morning");
    struct Case {
        const char* name;
        Job job;
        bool deviceForcesConfirm;
        std::optional<QString> key;
        ApprovalVerdict verdict;
    } cases[] = {
        { "approved elsewhere beats the hard-tap list", jobWith("keychain.use", { true, {}, Approval::Decision::approved }), true, {}, V::run },
        { "declined elsewhere beats autonomy", jobWith("home.list", { false, true, Approval::Decision::declined }), false, {}, V::declined },
        { "held asks", jobWith("home.list", { false, true, {}, QStringList { "x" } }), false, {}, V::ask },
        { "empty held counts as absent", jobWith("home.list", { false, {}, {}, QStringList {} }), false, {}, V::run },
        { "autonomous hard tap runs", jobWith("keychain.use", { false, true }), false, {}, V::run },
        { "autonomous with the flag asks", jobWith("keychain.use", { true, true }), false, {}, V::ask },
        { "autonomous health keeps its tap", jobWith("health.create", { false, true }), false, {}, V::ask },
        { "autonomous beats the executor", jobWith("drive.write", { false, true }), true, {}, V::run },
        { "server flag off runs", jobWith("home.list", {}), false, {}, V::run },
        { "server flag on asks", jobWith("home.list", { true }), false, {}, V::ask },
        { "executor insists", jobWith("home.list", {}), true, {}, V::ask },
        { "kind without a rule asks", jobWith("mac.shell.run", {}), false, {}, V::ask },
        { "keychain prefix is a hard tap", jobWith("keychain.export", {}), false, {}, V::ask },
        { "wallet prefix is a hard tap", jobWith("wallet.balance", {}), false, {}, V::ask },
        { "home.set known characteristic runs", jobWith("home.set", {}, characteristic("powerState")), false, {}, V::run },
        { "home.set door characteristic asks", jobWith("home.set", {}, characteristic("targetLockMechanismState")), false, {}, V::ask },
        { "home.set security characteristic asks", jobWith("home.set", {}, characteristic("lockTargetState")), false, {}, V::ask },
        { "home.set unknown characteristic asks", jobWith("home.set", {}, characteristic("wobble")), false, {}, V::ask },
        { "home.set without characteristic asks", jobWith("home.set", {}), false, {}, V::ask },
        { "home.set number characteristic asks", jobWith("home.set", {}, characteristic(3)), false, {}, V::ask },
        { "home.set door, approved elsewhere", jobWith("home.set", { false, {}, Approval::Decision::approved }, characteristic("targetDoorState")), false, {}, V::run },
        { "home.set door, autonomous", jobWith("home.set", { false, true }, characteristic("targetDoorState")), false, {}, V::run },
        { "remembered pair runs", jobWith("shortcut.run", {}), false, QString("Morning"), V::run },
        { "remembered pair, other key", jobWith("shortcut.run", {}), false, QString("Evening"), V::ask },
        { "remembered pair, executor insists", jobWith("shortcut.run", {}), true, QString("Morning"), V::ask },
        { "remembered pair, no key", jobWith("shortcut.run", {}), false, {}, V::ask },
        { "remembered pair under a set rule", jobWith("mac.ui.click", { true }), false, QString("Finder"), V::run },
        { "remembered pair, rule does not allow it", jobWith("home.scene", {}), false, QString("Morning"), V::ask },
    };
    for (const Case& c : cases)
        EXPECT_EQ(policy.verdict(c.job, c.deviceForcesConfirm, c.key), c.verdict) << c.name;
}

TEST_F(ApprovalPolicyTest, HardTapAndKeepsItsTap)
{
    EXPECT_EQ(ApprovalPolicy::hardTapKinds().size(), 19);
    EXPECT_TRUE(ApprovalPolicy::isHardTap(jobWith("mac.safari.autofill", {})));
    EXPECT_FALSE(ApprovalPolicy::isHardTap(jobWith("mac.safari.open", {})));
    EXPECT_TRUE(ApprovalPolicy::keepsItsTap(jobWith("health.summary", {})));
    EXPECT_FALSE(ApprovalPolicy::keepsItsTap(jobWith("healthy.summary", {})));
}

TEST_F(ApprovalPolicyTest, TimeLimitedAllowances)
{
    const JobKind kind = "messages.send";
    policy.setRule(ApprovalRule::askUnlessAllowedFor(600), kind);
    const Job job = jobWith(kind, { true });
    const std::optional<QString> chat = QString("chat-1");

    EXPECT_EQ(policy.verdict(job, false, chat), V::ask);
    policy.allowForAWhile(kind, *chat);
    EXPECT_EQ(policy.verdict(job, false, chat), V::run);
    EXPECT_EQ(policy.verdict(job, false, QString("chat-2")), V::ask) << "another key";
    EXPECT_EQ(policy.verdict(job, true, chat), V::ask) << "the executor insists";
    now += 599.999;
    EXPECT_EQ(policy.verdict(job, false, chat), V::run);
    now += 0.001;
    EXPECT_EQ(policy.verdict(job, false, chat), V::ask) << "ends at 600 seconds";
    EXPECT_FALSE(policy.isAllowedForAWhile(kind, *chat));

    policy.allowForAWhile(kind, *chat);
    EXPECT_TRUE(policy.isAllowedForAWhile(kind, *chat));
    policy.endAllowances();
    EXPECT_EQ(policy.verdict(job, false, chat), V::ask);

    policy.allowForAWhile("shortcut.run", "Morning"); // its rule has no window
    EXPECT_FALSE(policy.isAllowedForAWhile("shortcut.run", "Morning"));
}

TEST_F(ApprovalPolicyTest, RulesAndOfferToRemember)
{
    EXPECT_EQ(policy.rule("home.scene"), ApprovalRule::alwaysAskRule());
    EXPECT_EQ(policy.rule("unknown.kind"), (ApprovalRule { true, false, std::nullopt }));
    policy.setRule(ApprovalRule::serverFlag(), "home.scene");
    EXPECT_EQ(policy.rule("home.scene"), ApprovalRule::serverFlag());
    policy.setRule(ApprovalRule::askUnlessAllowedFor(60), "messages.send");

    const std::optional<QString> key = QString("k");
    EXPECT_TRUE(policy.mayOfferAlwaysAllow(jobWith("shortcut.run", {}), false, key));
    EXPECT_TRUE(policy.mayOfferAlwaysAllow(jobWith("messages.send", {}), false, key));
    EXPECT_FALSE(policy.mayOfferAlwaysAllow(jobWith("shortcut.run", {}), true, key));
    EXPECT_FALSE(policy.mayOfferAlwaysAllow(jobWith("shortcut.run", {}), false, std::nullopt));
    EXPECT_FALSE(policy.mayOfferAlwaysAllow(jobWith("shortcut.run", { false, {}, {}, QStringList { "x" } }), false, key));
    EXPECT_FALSE(policy.mayOfferAlwaysAllow(jobWith("home.list", {}), false, key));
}

} // namespace
} // namespace tandrel
