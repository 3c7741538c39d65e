#pragma once

#include <memory>

namespace tandrel {

class AgentControlGate;
class ApprovalPolicy;
class ExecutorRegistry;
class JobTracker;
class MacActions;

// Builds the Mac's own executors at start-up, wraps each in Tracked, registers it and sets its
// approval rules.
class MacExecutors {
public:
    struct Parts {
        std::shared_ptr<const MacActions> actions;
        std::shared_ptr<JobTracker> tracker;
        // The process's gate when none is given.
        AgentControlGate* gate = nullptr;
    };

    static void install(ExecutorRegistry& registry, ApprovalPolicy& policy, const Parts& parts);
};

} // namespace tandrel
