#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace tandrel {

class ActivityLog;
class AlwaysAllowStore;
class ApprovalPolicy;
class ConnectionBox;
class DeviceAPI;
class ExecutorRegistry;
class JobRunner;
class LinkHandler;

// The app's job pipeline, built once when the app has a service address: the approval policy with
// the default rules, the registry with this Mac's executors, the ledger in the support folder, the
// runner that answers over the live link first, and the handler the link delivers jobs to.
struct JobPipeline {
    // Fills the registry with this Mac's executors and sets their approval rules.
    using Installer = std::function<void(ExecutorRegistry&, ApprovalPolicy&)>;

    std::shared_ptr<ExecutorRegistry> registry;
    std::shared_ptr<JobRunner> runner;
    std::shared_ptr<LinkHandler> link;

    // The runner answers over the link in `box` when there is one; the ledger is "job-ledger.sqlite"
    // in `supportFolder`; failed jobs and approvals this Mac cannot ask for go to `log`.
    static JobPipeline make(const DeviceAPI& api, const Installer& install,
        std::shared_ptr<AlwaysAllowStore> alwaysAllowed, std::shared_ptr<ConnectionBox> box,
        const std::shared_ptr<ActivityLog>& log, const QString& supportFolder);
};

} // namespace tandrel
