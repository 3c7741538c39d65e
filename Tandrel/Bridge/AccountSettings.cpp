#include "Tandrel/Bridge/AccountSettings.h"

#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "Tandrel/Activity/ActivityLog.h"

#include <algorithm>

namespace tandrel {

AccountSettings::AccountSettings(DeviceAPI api, std::shared_ptr<ActivityLog> log)
    : m_api(std::move(api))
    , m_log(std::move(log))
{
}

QCoro::Task<AgentControlStatus> AccountSettings::loadAgentControl() const
{
    const DeviceAPI api = m_api;
    const std::optional<AgentControlStatus> status = co_await api.agentControl();
    if (!status)
        throw ExecutorError(QStringLiteral("AI agent control isn't available on your account yet."), ErrorCode::failed);
    co_return *status;
}

QCoro::Task<AgentControlStatus> AccountSettings::setAgentControl(
    std::optional<bool> enabled, std::optional<qint64> hourlyLimit) const
{
    // Copied, so that the call does not depend on this copy living on.
    const AccountSettings self = *this;
    if (hourlyLimit)
        hourlyLimit
            = std::clamp(*hourlyLimit, AgentControlStatus::limitRange.first, AgentControlStatus::limitRange.second);
    std::optional<AgentControlStatus> status;
    try {
        status = co_await self.m_api.setAgentControl(enabled, hourlyLimit);
    } catch (const BridgeError& error) {
        if (error.kind() == BridgeError::Kind::http
            && (error.status() == 403 || error.code() == QStringLiteral("not_an_approver")))
            throw BridgeError::notAnApprover();
        throw;
    }
    self.m_log->add(ActivityLog::Kind::setting,
        status->enabled
            ? QStringLiteral("AI agent control on for this account, up to %1 actions an hour").arg(status->hourlyLimit)
            : QStringLiteral("AI agent control off for this account"));
    co_return *status;
}

} // namespace tandrel
