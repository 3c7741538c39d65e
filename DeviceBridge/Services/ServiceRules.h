#pragma once

#include "DeviceBridge/Pipeline/ApprovalPolicy.h"

#include <vector>

namespace tandrel {

// The approval rules of the Apple-service kinds: write kinds always ask, the others follow the
// service's needs-confirmation flag.
namespace ServiceRules {

void install(ApprovalPolicy& policy, const std::vector<JobKind>& kinds);

} // namespace ServiceRules

} // namespace tandrel
