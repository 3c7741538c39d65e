#pragma once

#include "DeviceBridge/Model/PairedDevice.h"

#include <optional>
#include <vector>

namespace tandrel {

// The account's devices as the service lists them, with the id of the device that asked.
struct DeviceList {
    QString selfID;
    std::vector<PairedDevice> devices;

    // The first listed device whose id is selfID.
    std::optional<PairedDevice> thisDevice() const;
    // Every other device, by name in the current locale ignoring case; equal names keep the service's order.
    std::vector<PairedDevice> others() const;

    bool operator==(const DeviceList&) const = default;
    static DeviceList fromJSON(const JSONValue& value);
};

} // namespace tandrel
