#pragma once

#include "DeviceBridge/Services/AppleService.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tandrel {

// Whether this app may send Apple events to another app (the Automation permission).
class AutomationPermission {
public:
    enum class State { allowed, denied, notAsked, appNotRunning, unknown };

    struct App {
        AppleService service;
        QString name;
        QString bundleId;
        bool operator==(const App&) const = default;
    };

    // The apps whose permission the windows show, in order.
    static const std::vector<App>& apps();

    // The state for the result of the system's permission query.
    static State fromResult(std::int32_t result);
    // Asks the system, letting it show its prompt when `ask` is true. This machine has no Apple
    // events, so no address can be built and the answer is unknown.
    static State status(const QString& bundleId, bool ask);
};

} // namespace tandrel
