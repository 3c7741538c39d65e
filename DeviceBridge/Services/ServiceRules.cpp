#include "DeviceBridge/Services/ServiceRules.h"

#include "DeviceBridge/Services/AppleService.h"

namespace tandrel::ServiceRules {

void install(ApprovalPolicy& policy, const std::vector<JobKind>& kinds)
{
    for (const JobKind& kind : kinds)
        policy.setRule(AppleServices::changes(kind) ? ApprovalRule::alwaysAskRule() : ApprovalRule::serverFlag(), kind);
}

} // namespace tandrel::ServiceRules

