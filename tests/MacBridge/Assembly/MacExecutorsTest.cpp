#include "MacBridge/Assembly/MacExecutors.h"

#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "MacBridge/Framework/JobTracker.h"
#include "MacBridge/Framework/Tracked.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Shortcuts/ShortcutsExecutor.h"
#include "MacBridge/Switches/MemorySwitchStore.h"
#include "MacKit/Actions/MacActions.h"
#include "support/Await.h"
#include "support/Standins.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

struct CountingTracker : JobTracker {
    int starts = 0;
    int finishes = 0;
    void started(const QString&, const QString&) override { ++starts; }
    void finished(const QString&) override { ++finishes; }
};

} // namespace

TEST(MacExecutors, registersTheShortcutsExecutorTrackedWithItsDefaultRules)
{
    QTemporaryDir folder;
    const QString standin = folder.filePath(QStringLiteral("shortcuts"));
    ASSERT_TRUE(QFile::copy(test::standinPath(QStringLiteral("shortcuts")), standin));
    auto actions = std::make_shared<MacActions>(Programs({ { ShortcutsExecutor::program, std::optional(standin) } }));
    auto tracker = std::make_shared<CountingTracker>();
    AgentControlGate gate({ [] { return std::make_shared<MemorySwitchStore>(); }, [] { return 0.0; } });
    ExecutorRegistry registry;
    ApprovalPolicy policy(std::make_shared<MemoryAlwaysAllowStore>(), ApprovalPolicy::defaultRules(), [] { return 0.0; });

    MacExecutors::install(registry, policy, { actions, tracker, &gate });

    for (const JobKind& kind : { JobKind::shortcutList, JobKind::shortcutRun }) {
        const auto executor = std::dynamic_pointer_cast<Tracked>(registry.executor(kind));
        ASSERT_TRUE(executor) << kind.rawValue.toStdString();
        EXPECT_TRUE(std::dynamic_pointer_cast<ShortcutsExecutor>(executor->inner()));
    }
    EXPECT_TRUE(registry.capabilities().contains(QStringLiteral("shortcuts")));
    EXPECT_EQ(policy.rule(JobKind::shortcutList), ApprovalRule::serverFlag());
    EXPECT_EQ(policy.rule(JobKind::shortcutRun), ApprovalRule::askUnlessAlwaysAllowed());

    Job job;
    job.id = QStringLiteral("job-1");
    job.kind = JobKind::shortcutList;
    EXPECT_EQ(awaitTask(registry.executor(job.kind)->run(job)),
        JSONValue(JSONObject { { QStringLiteral("shortcuts"), JSONArray {} } }));
    EXPECT_EQ(tracker->starts, 1);
    EXPECT_EQ(tracker->finishes, 1);
}
