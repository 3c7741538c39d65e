#include "MacBridge/Assembly/MacExecutors.h"

#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "MacBridge/Framework/Tracked.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Shortcuts/ShortcutsExecutor.h"

namespace tandrel {

void MacExecutors::install(ExecutorRegistry& registry, ApprovalPolicy&, const Parts& parts)
{
    AgentControlGate& gate = parts.gate ? *parts.gate : AgentControlGate::shared();
    const auto add = [&](std::shared_ptr<JobExecutor> executor) {
        registry.registerExecutor(std::make_shared<Tracked>(std::move(executor), parts.tracker, gate));
    };
    // The shortcut kinds keep the policy's default rules: listing runs, running asks unless allowed.
    add(std::make_shared<ShortcutsExecutor>(parts.actions));
}

} // namespace tandrel
