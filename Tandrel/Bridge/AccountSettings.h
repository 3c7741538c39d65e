#pragma once

#include "DeviceBridge/Cloud/AgentControlStatus.h"
#include "DeviceBridge/Cloud/DeviceAPI.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace tandrel {

class ActivityLog;

// Reads and changes the account's settings through this Mac's device client. A value; a call does
// not need the copy it was started on.
class AccountSettings {
public:
    AccountSettings(DeviceAPI api, std::shared_ptr<ActivityLog> log);

    // Throws when the account offers no AI agent control.
    QCoro::Task<AgentControlStatus> loadAgentControl() const;
    // A given limit is clamped to the service's range; a refusal to a Mac that may not approve is
    // the not-an-approver error. Logs the answered setting.
    QCoro::Task<AgentControlStatus> setAgentControl(
        std::optional<bool> enabled, std::optional<qint64> hourlyLimit) const;

private:
    DeviceAPI m_api;
    std::shared_ptr<ActivityLog> m_log;
};

} // namespace tandrel
