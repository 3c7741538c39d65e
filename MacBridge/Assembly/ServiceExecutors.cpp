#include "MacBridge/Assembly/ServiceExecutors.h"

#include "DeviceBridge/Drive/DriveExecutor.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Services/ServiceGate.h"
#include "DeviceBridge/Services/ServiceRules.h"
#include "MacBridge/Framework/Tracked.h"
#include "MacBridge/Gate/AgentControlGate.h"
#include "MacBridge/Switches/SwitchStore.h"

#include <QDir>
#include <QFileInfo>

namespace tandrel {

const QString ServiceExecutors::iCloudDrive = QStringLiteral("Library/Mobile Documents/com~apple~CloudDocs");

bool ServiceExecutors::isOn(AppleService service, const SwitchStore& switches)
{
    return switches.isOn(AppleServices::switchKey(service));
}

std::optional<QString> ServiceExecutors::iCloudDriveRoot(const QString& home)
{
    const QString path = QDir(home).filePath(iCloudDrive);
    const QFileInfo item(path);
    if (!item.exists() && !item.isSymLink())
        return std::nullopt;
    return path;
}

void ServiceExecutors::install(ExecutorRegistry& registry, ApprovalPolicy& policy, const Parts& parts)
{
    AgentControlGate& gate = parts.gate ? *parts.gate : AgentControlGate::shared();
    const auto switches = parts.switches ? parts.switches : Parts {}.switches;
    const auto add = [&](std::shared_ptr<JobExecutor> executor, AppleService service) {
        auto gated = std::make_shared<ServiceGate>(std::move(executor), service,
            [switches, service] { return isOn(service, *switches()); });
        ServiceRules::install(policy, gated->kinds());
        registry.registerExecutor(std::make_shared<Tracked>(std::move(gated), parts.tracker, gate));
    };

    const QString home = parts.home;
    add(std::make_shared<DriveExecutor>([home] { return iCloudDriveRoot(home); }), AppleService::drive);
    policy.setRule(ApprovalRule::askUnlessAlwaysAllowed(), JobKind::driveList);
    policy.setRule(ApprovalRule::askUnlessAlwaysAllowed(), JobKind::driveRead);
}

} // namespace tandrel
