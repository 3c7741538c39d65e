#include "MacBridge/Assembly/MacExecutors.h"

#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "MacBridge/AppControl/AppControlExecutor.h"
#include "MacBridge/AppControl/MacAlwaysAllowStore.h"
#include "MacBridge/Framework/Tracked.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Safari/SafariExecutor.h"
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

    // The app-control kinds keep the policy's default, which asks every time; the executor's own
    // gate then lets a job run that this Mac showed, that runs unattended, or that an always-allow
    // decision covers.
    if (parts.control) {
        add(std::make_shared<AppControlExecutor>(parts.control, parts.alwaysAllowed, parts.ownBundleId, parts.log,
            [&gate] { return gate.stopToken(); }));
    }
    if (parts.safari) {
        add(std::make_shared<SafariExecutor>(parts.safari, parts.alwaysAllowed, parts.log));
        // Listing, opening and reading may be always allowed; acting, page scripts and AutoFill are
        // asked about every time (act's first rule is overridden by the second).
        for (const JobKind& kind : { JobKind::macSafariTabs, JobKind::macSafariOpen, JobKind::macSafariRead, JobKind::macSafariAct })
            policy.setRule(ApprovalRule::askUnlessAlwaysAllowed(), kind);
        for (const JobKind& kind : { JobKind::macSafariAct, JobKind::macSafariEval, JobKind::macSafariAutofill })
            policy.setRule(ApprovalRule::alwaysAskRule(), kind);
    }
    if (const auto mac = std::dynamic_pointer_cast<MacAlwaysAllowStore>(parts.alwaysAllowed))
        mac->removeAllChanges();
}

} // namespace tandrel
