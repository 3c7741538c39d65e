#include "MacBridge/Assembly/MacExecutors.h"

#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "MacBridge/Framework/Tracked.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Shortcuts/ShortcutsExecutor.h"
#include "MacBridge/System/MacSystem.h"
#include "MacBridge/System/SystemExecutor.h"

namespace tandrel {

void MacExecutors::install(ExecutorRegistry& registry, ApprovalPolicy& policy, const Parts& parts)
{
    AgentControlGate& gate = parts.gate ? *parts.gate : AgentControlGate::shared();
    const auto add = [&](std::shared_ptr<JobExecutor> executor) {
        registry.registerExecutor(std::make_shared<Tracked>(std::move(executor), parts.tracker, gate));
    };
    // The shortcut kinds keep the policy's default rules: listing runs, running asks unless allowed.
    add(std::make_shared<ShortcutsExecutor>(parts.actions));

    std::shared_ptr<SystemBackend> system = parts.system ? parts.system : std::make_shared<MacSystem>(parts.actions);
    add(std::make_shared<SystemExecutor>(std::move(system), parts.ownBundleId, parts.log));
    // Reading the status changes nothing; every change to this Mac is asked about each time.
    policy.setRule(ApprovalRule::serverFlag(), JobKind::macSystemStatus);
    for (const JobKind& kind : { JobKind::macSystemSet, JobKind::macSystemPower, JobKind::macAppsOpen, JobKind::macAppsQuit })
        policy.setRule(ApprovalRule::alwaysAskRule(), kind);
}

} // namespace tandrel
