/*
 * Runs jobs through a complete JobPipeline with a fake executor and checks what remains
 * afterwards. A job given to pipeline.link passes the approval rules, runs in the executor and has
 * its answer kept in a ledger; the result then goes to the service. The ledger file lies in the
 * support folder, and failures also reach the activity log.
 */
#include "Tandrel/Bridge/JobPipeline.h"

#include "DeviceBridge/Cloud/ConnectionBox.h"
#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Cloud/LinkHandler.h"
#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "DeviceBridge/Pipeline/SQLiteLedgerStorage.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "support/Await.h"
#include "support/FakeExecutor.h"
#include "support/TestService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The pipeline as the app builds it, with one executor that runs unasked and no live link: results
// go over HTTP.
class JobPipelineTest : public testing::Test {
protected:
    // The fields are complete before this body runs, so the installer can hand over the executor
    // through this.
    JobPipelineTest()
    {
        // Set before the pipeline exists, so that results find an answer as soon as a job ends.
        service.on("POST", "/device/result", Reply { 200, {}, {} });
        // The rule set here is the pipeline's own: a job the default rules hold for a tap would not run.
        const auto install = [this](ExecutorRegistry& registry, ApprovalPolicy& policy) {
            registry.registerExecutor(executor);
            policy.setRule(ApprovalRule::serverFlag(), JobKind("mac.test"));
        };
        pipeline = JobPipeline::make(api, install, std::make_shared<MemoryAlwaysAllowStore>(),
            std::make_shared<ConnectionBox>(), log, folder.path());
    }

    QTemporaryDir folder;
    TestService service;
    // Its initializer calls service.url(), so service must be declared above it.
    DeviceAPI api { service.url(), std::make_shared<NetworkTransport>(),
        std::make_shared<MemoryTokenStore>(QStringLiteral("stored")) };
    std::shared_ptr<ActivityLog> log = std::make_shared<ActivityLog>(folder.path());
    std::shared_ptr<FakeExecutor> executor
        = std::make_shared<FakeExecutor>(std::vector<JobKind> { JobKind("mac.test") }, QStringList { "test" });
    // Starts out empty and is assigned in the constructor. As the last field it is destroyed
    // first, before the log and folder it was built with.
    JobPipeline pipeline;
};

} // namespace

TEST_F(JobPipelineTest, AJobRunsOnceAndItsResultIsKeptInTheSupportFolder)
{
    EXPECT_EQ(pipeline.registry->capabilities(), QStringList { "test" });
    awaitTask(pipeline.link->run(makeJob("j1", JobKind("mac.test"))));
    // The same id again: the pipeline finds j1 in the ledger and does not call the executor, so
    // runs stays at 1.
    awaitTask(pipeline.link->run(makeJob("j1", JobKind("mac.test"))));
    EXPECT_EQ(executor->runs, 1) << "the ledger did not keep the first answer";
    // Opens the file through a second storage object, which shows that the answer is on disk and
    // not just in the pipeline's memory.
    EXPECT_TRUE(SQLiteLedgerStorage(folder.filePath("job-ledger.sqlite")).answer("j1"));
    ASSERT_FALSE(service.requests("/device/result").empty());
    EXPECT_NE(service.requests("/device/result").front().body.indexOf(R"("jobId":"j1")"), -1);
}

TEST_F(JobPipelineTest, AFailedJobIsWrittenToTheActivityLog)
{
    executor->runError = std::make_exception_ptr(ExecutorError(QStringLiteral("The disk is full."), ErrorCode::failed));
    // The executor's error does not leave run(). It ends up in the log as one entry of kind failed
    // that contains the error's text.
    awaitTask(pipeline.link->run(makeJob("j2", JobKind("mac.test"))));
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_EQ(log->entries().front().kind, ActivityLog::Kind::failed);
    EXPECT_NE(log->entries().front().text.indexOf("The disk is full."), -1)
        << log->entries().front().text.toStdString();
}
