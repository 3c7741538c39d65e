#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QtGlobal>

#include <utility>

namespace tandrel {

// The service's record of AI agent control for this device. Read only; the call that changes it sends
// a body of its own.
struct AgentControlStatus {
    bool enabled = false;
    qint64 hourlyLimit = 60;
    qint64 usedThisHour = 0;

    // The hourly limits the settings offer. Nothing clamps a status into it: the service's number stands.
    static constexpr std::pair<qint64, qint64> limitRange { 1, 300 }; // inclusive

    bool operator==(const AgentControlStatus&) const = default;
    static AgentControlStatus fromJSON(const JSONValue& value);
};

} // namespace tandrel
