/*
 * Checks the gate that stands in front of a service's executor and turns its jobs away while the
 * service is switched off. Each gate wraps a FakeExecutor and a function that tells whether the
 * service is on; when it is, calls reach the inner executor, except that write kinds get their
 * confirmation answers from the gate. The later tests cover the approval rules installed per kind
 * and the mapping between services, their wire names and job kinds.
 */
#include "DeviceBridge/Services/ServiceGate.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "DeviceBridge/Services/ServiceRules.h"
#include "support/Await.h"
#include "support/FakeExecutor.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(ServiceGateTest, RefusalTextsForEveryService)
{
    // The titles follow the order of allCases, as both are walked with the same index; the size
    // check below keeps that index in range.
    const QStringList titles { "Reminders", "Notes", "iCloud Drive", "Photos", "Music", "TV app", "Apple TV",
                               "Messages", "AirDrop", "Calendar", "Alarms", "Contacts" };
    ASSERT_EQ(AppleServices::allCases.size(), std::size_t(titles.size()));
    for (std::size_t i = 0; i < AppleServices::allCases.size(); ++i) {
        const AppleService service = AppleServices::allCases[i];
        SCOPED_TRACE(toWire(service).toStdString());
        auto inner = std::make_shared<FakeExecutor>(std::vector<JobKind> { JobKind("x.read") }, QStringList { "cap" });
        ServiceGate gate(inner, service, [] { return false; });
        const Job job = makeJob("j1", JobKind("x.read"));
        const QString off = titles[int(i)] + " is turned off in the Tandrel app on this device.";
        EXPECT_EQ(executorErrorOf(gate.run(job)), ExecutorError(off, ErrorCode::blocked));
        EXPECT_EQ(executorErrorOf(gate.precheck(job)), ExecutorError(off + " Only the user can turn it on there.", ErrorCode::blocked));
        EXPECT_EQ(gate.kinds(), inner->kinds()) << "still routed to the gate";
        EXPECT_TRUE(gate.capabilities().isEmpty());
        // The fake counts its calls, and zero shows that the refusals came from the gate alone.
        EXPECT_EQ(inner->runs + inner->prechecks, 0);
    }
}

TEST(ServiceGateTest, OnPassesThroughExceptForWriteKinds)
{
    bool on = true;
    auto inner = std::make_shared<FakeExecutor>(std::vector<JobKind> { JobKind("drive.write"), JobKind("drive.read") }, QStringList { "drive" });
    // The inner executor asks for no confirmation and offers the key "folder", so the opposite
    // answers for drive.write below can only come from the gate.
    inner->confirm = false;
    inner->key = "folder";
    inner->description = "Read a file";
    inner->runError = std::make_exception_ptr(ExecutorError("Not there.", ErrorCode::notFound));
    // The flag is captured by reference, so the same gate sees the later switch to off: it asks
    // the function again at run and does not keep the first answer.
    ServiceGate gate(inner, AppleService::drive, [&on] { return on; });

    const Job write = makeJob("j1", JobKind("drive.write"));
    const Job read = makeJob("j2", JobKind("drive.read"));
    EXPECT_EQ(gate.capabilities(), QStringList { "drive" });
    EXPECT_TRUE(awaitTask(gate.mustConfirm(write)));
    EXPECT_EQ(awaitTask(gate.alwaysAllowKey(write)), std::nullopt);
    EXPECT_FALSE(awaitTask(gate.mustConfirm(read)));
    EXPECT_EQ(awaitTask(gate.alwaysAllowKey(read)), QString("folder"));
    EXPECT_EQ(awaitTask(gate.describe(read)), QString("Read a file"));
    // The inner error comes through unchanged, text and code.
    EXPECT_EQ(executorErrorOf(gate.run(read)), ExecutorError("Not there.", ErrorCode::notFound));
    EXPECT_NO_THROW(awaitTask(gate.precheck(read)));

    on = false; // switched off between precheck and run
    EXPECT_EQ(executorErrorOf(gate.run(read)), ExecutorError("iCloud Drive is turned off in the Tandrel app on this device.", ErrorCode::blocked));
}

TEST(ServiceGateTest, ServiceRulesByWriteKind)
{
    ApprovalPolicy policy(std::make_shared<MemoryAlwaysAllowStore>(), {}, [] { return 0.0; });
    policy.setRule(ApprovalRule::askUnlessAlwaysAllowed(), JobKind("messages.send"));
    // Installing overwrites the rule set just before. Of the three kinds only notes.create is a
    // write kind, so it alone always asks and the others take serverFlag.
    ServiceRules::install(policy, { JobKind("messages.send"), JobKind("notes.create"), JobKind("notes.list") });
    EXPECT_EQ(policy.rule(JobKind("messages.send")), ApprovalRule::serverFlag()) << "not a write kind, replaced";
    EXPECT_EQ(policy.rule(JobKind("notes.create")), ApprovalRule::alwaysAskRule());
    EXPECT_EQ(policy.rule(JobKind("notes.list")), ApprovalRule::serverFlag());
    EXPECT_EQ(AppleServices::changes().size(), 24);
}

TEST(ServiceGateTest, AppleServiceNamesAndLists)
{
    EXPECT_EQ(AppleServices::switchKey(AppleService::drive), "settings.service.drive");
    EXPECT_EQ(fromWire<AppleService>(u"appletv"), AppleService::appletv);
    // Wire names must match exactly: neither the capital R nor the singular alarm is accepted.
    EXPECT_EQ(fromWire<AppleService>(u"Reminders"), std::nullopt);
    EXPECT_EQ(fromWire<AppleService>(u"alarm"), std::nullopt);

    // In these cases the part before the first dot decides, tv without a dot counts whole, and
    // alarm and alarms lead to the same service.
    struct Case {
        const char* kind;
        std::optional<AppleService> service;
    } cases[] = {
        { "alarm.cancel", AppleService::alarms }, { "alarms.list", AppleService::alarms },
        { "drive.move", AppleService::drive }, { "tv", AppleService::tv }, { "mac.shell.run", std::nullopt },
        { "home.set", std::nullopt }, { "shortcut.run", std::nullopt }, { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppleServices::of(JobKind(c.kind)), c.service) << c.kind;

    const std::vector<AppleService> macSwitches {
        AppleService::reminders, AppleService::calendar, AppleService::contacts, AppleService::notes,
        AppleService::drive, AppleService::photos, AppleService::messages, AppleService::airdrop,
    };
    EXPECT_EQ(AppleServices::macSwitchCases(), macSwitches);
    // Eleven of the twelve services: alarms is the one left out.
    EXPECT_EQ(AppleServices::macCases().size(), 11u);
    EXPECT_EQ(std::count(AppleServices::macCases().begin(), AppleServices::macCases().end(), AppleService::alarms), 0);
}

} // namespace
} // namespace tandrel
