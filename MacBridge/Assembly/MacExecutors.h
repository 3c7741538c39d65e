#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace tandrel {

class ActionLogger;
class AgentControlGate;
class AlwaysAllowStore;
class ApprovalPolicy;
class ExecutorRegistry;
class JobTracker;
class MacActions;
class SafariControl;
class SystemBackend;
class UIControl;

// Builds the Mac's own executors at start-up, wraps each in Tracked, registers it and sets its
// approval rules.
class MacExecutors {
public:
    struct Parts {
        std::shared_ptr<const MacActions> actions;
        std::shared_ptr<JobTracker> tracker;
        // The process's gate when none is given.
        AgentControlGate* gate = nullptr;
        // This app's "CFBundleIdentifier": the app the system executor never quits.
        std::optional<QString> ownBundleId;
        std::shared_ptr<ActionLogger> log;
        // This Mac through the Mac actions when none is given.
        std::shared_ptr<SystemBackend> system;
        // App control; without it the app-control jobs have no executor.
        std::shared_ptr<UIControl> control;
        // Safari control; without it the Safari jobs have no executor.
        std::shared_ptr<SafariControl> safari;
        // The always-allow decisions the app-control and Safari executors consult; the Mac's own store also
        // forgets every decision of a kind that changes things, at every start-up.
        std::shared_ptr<AlwaysAllowStore> alwaysAllowed;
    };

    static void install(ExecutorRegistry& registry, ApprovalPolicy& policy, const Parts& parts);
};

} // namespace tandrel
