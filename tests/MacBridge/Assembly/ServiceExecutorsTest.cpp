#include "MacBridge/Assembly/ServiceExecutors.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "DeviceBridge/Services/ServiceGate.h"
#include "MacBridge/Framework/Tracked.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Switches/MemorySwitchStore.h"
#include "support/Await.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

struct ServiceExecutorsTest : ::testing::Test {
    QTemporaryDir home;
    std::shared_ptr<MemorySwitchStore> switches = std::make_shared<MemorySwitchStore>();
    AgentControlGate gate { { [this] { return switches; }, [] { return 0.0; } } };
    ExecutorRegistry registry;
    ApprovalPolicy policy { std::make_shared<MemoryAlwaysAllowStore>(), ApprovalPolicy::defaultRules(), [] { return 0.0; } };

    void SetUp() override
    {
        ServiceExecutors::install(registry, policy, { nullptr, home.path(), [this] { return switches; }, &gate });
    }
    static Job job(const char* kind, JSONObject args = {})
    {
        Job made;
        made.id = QStringLiteral("job-1");
        made.kind = JobKind(kind);
        made.args = std::move(args);
        return made;
    }
};

} // namespace

TEST_F(ServiceExecutorsTest, iCloudDriveStandsBehindItsSwitch)
{
    const auto drive = std::dynamic_pointer_cast<Tracked>(registry.executor(JobKind("drive.list")));
    ASSERT_TRUE(drive);
    EXPECT_TRUE(std::dynamic_pointer_cast<ServiceGate>(drive->inner()));
    EXPECT_FALSE(registry.capabilities().contains(QStringLiteral("drive")));
    try {
        awaitTask(drive->precheck(job("drive.list")));
        ADD_FAILURE() << "passed while off";
    } catch (const ExecutorError& error) {
        EXPECT_EQ(error.code(), ErrorCode::blocked);
    }

    switches->set(QStringLiteral("settings.service.drive"), true);
    EXPECT_TRUE(registry.capabilities().contains(QStringLiteral("drive")));
    ASSERT_TRUE(QDir().mkpath(QDir(home.path()).filePath(ServiceExecutors::iCloudDrive + QStringLiteral("/Docs"))));
    const JSONValue listing = awaitTask(drive->run(job("drive.list", { { QStringLiteral("path"), "" } })));
    ASSERT_TRUE(listing.find(QStringLiteral("entries")));
    EXPECT_EQ(listing.find(QStringLiteral("entries"))->array()->size(), 1u);
}

TEST_F(ServiceExecutorsTest, iCloudDriveKindsGetTheirRules)
{
    EXPECT_EQ(policy.rule(JobKind("drive.list")), ApprovalRule::askUnlessAlwaysAllowed());
    EXPECT_EQ(policy.rule(JobKind("drive.read")), ApprovalRule::askUnlessAlwaysAllowed());
    EXPECT_EQ(policy.rule(JobKind("drive.write")), (ApprovalRule { true, false, std::nullopt }));
}

TEST_F(ServiceExecutorsTest, iCloudDriveRootIsLookedForOnEveryCall)
{
    EXPECT_EQ(ServiceExecutors::iCloudDriveRoot(home.path()), std::nullopt);
    const QString root = QDir(home.path()).filePath(ServiceExecutors::iCloudDrive);
    ASSERT_TRUE(QDir().mkpath(root));
    EXPECT_EQ(ServiceExecutors::iCloudDriveRoot(home.path()), root);
}
