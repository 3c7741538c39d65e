#include "MacBridge/Assembly/DeviceExecutors.h"

#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "MacBridge/Keychain/KeychainExecutor.h"

namespace tandrel::DeviceExecutors {

void install(ExecutorRegistry& registry, ApprovalPolicy& policy, const MacExecutors::Parts& mac,
             const ServiceExecutors::Parts& services, std::shared_ptr<KeychainExecutor> keychain)
{
    MacExecutors::install(registry, policy, mac);
    ServiceExecutors::install(registry, policy, services);
    // As it is: no keychain kind passes the agent-control gate, and each job asks the person itself
    // unless it runs unattended.
    registry.registerExecutor(std::move(keychain));
}

} // namespace tandrel::DeviceExecutors
