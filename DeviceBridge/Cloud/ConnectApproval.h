#pragma once

#include "DeviceBridge/Model/PairedDevice.h"

#include <QString>

#include <optional>

namespace tandrel {

// The result of approving a connect request, which may also have paired this device.
struct ConnectApproval {
    bool deviceOnly = false;
    std::optional<PairedDevice> device;
    std::optional<QString> pairError; // as the service sent it

    bool operator==(const ConnectApproval&) const = default;
};

} // namespace tandrel
