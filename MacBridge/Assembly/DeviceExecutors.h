#pragma once

#include "MacBridge/Assembly/MacExecutors.h"
#include "MacBridge/Assembly/ServiceExecutors.h"

#include <memory>

namespace tandrel {

class ApprovalPolicy;
class ExecutorRegistry;
class KeychainExecutor;

// Every executor of the Mac app, registered as the app runs them: the Mac's own, the Apple
// services' and the keychain's. The app and its consent tests both call this, so the kinds and rules
// the tests check are the ones that run.
namespace DeviceExecutors {

void install(ExecutorRegistry& registry, ApprovalPolicy& policy, const MacExecutors::Parts& mac,
             const ServiceExecutors::Parts& services, std::shared_ptr<KeychainExecutor> keychain);

} // namespace DeviceExecutors

} // namespace tandrel
