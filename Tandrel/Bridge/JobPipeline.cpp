/*
 * Builds and wires the objects that carry a job from the live link to its answer. The registry and
 * policy are shared pointers, so what install puts into them is what the runner works with.
 */
#include "Tandrel/Bridge/JobPipeline.h"

#include "DeviceBridge/Cloud/ConnectionBox.h"
#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Cloud/HTTPResultSink.h"
#include "DeviceBridge/Cloud/JobRunnerLink.h"
#include "DeviceBridge/Cloud/SocketFirstSink.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/FailedJobActivity.h"
#include "DeviceBridge/Pipeline/JobLedger.h"
#include "DeviceBridge/Pipeline/JobRunner.h"
#include "DeviceBridge/Pipeline/MacApprover.h"
#include "DeviceBridge/Pipeline/SQLiteLedgerStorage.h"
#include "Tandrel/Activity/ActivityLog.h"

#include <QDateTime>

namespace tandrel {

JobPipeline JobPipeline::make(const DeviceAPI& api, const Installer& install,
    std::shared_ptr<AlwaysAllowStore> alwaysAllowed, std::shared_ptr<ConnectionBox> box,
    const std::shared_ptr<ActivityLog>& log, const QString& supportFolder)
{
    // The policy's clock counts seconds, with 1500 ms giving 1.5, while the runner's clock below
    // counts milliseconds; the two must not be swapped.
    const auto seconds = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000; };
    auto policy = std::make_shared<ApprovalPolicy>(alwaysAllowed, ApprovalPolicy::defaultRules(), seconds);
    JobPipeline pipeline;
    pipeline.registry = std::make_shared<ExecutorRegistry>();
    // Runs after the default rules are in the policy and before the runner is built.
    install(*pipeline.registry, *policy);
    auto ledger = std::make_shared<JobLedger>(SQLiteLedgerStorage::inFolder(supportFolder));
    // The box may still be empty: LiveLink fills it at each start, so one sink serves successive
    // connections.
    pipeline.runner = std::make_shared<JobRunner>(pipeline.registry, policy, alwaysAllowed, ledger,
        std::make_shared<MacApprover>(log), std::make_shared<SocketFirstSink>(HTTPResultSink(api), std::move(box)),
        std::make_shared<DeviceAPI>(api), [] { return double(QDateTime::currentMSecsSinceEpoch()); });
    pipeline.runner->observe({}, FailedJobActivity::reporter(log));
    pipeline.link = std::make_shared<JobRunnerLink>(pipeline.runner);
    return pipeline;
}

} // namespace tandrel
