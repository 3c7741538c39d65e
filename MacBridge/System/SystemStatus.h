#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <optional>

namespace tandrel {

// What could be read of this Mac's state; a field that could not be read is absent (left out of
// the JSON, never null).
struct SystemStatus {
    std::optional<int> volume; // 0 to 100
    std::optional<bool> muted;
    std::optional<bool> wifi; // Wi-Fi power on
    std::optional<bool> darkMode;
    std::optional<int> batteryPercent;
    std::optional<bool> onPower; // drawing from the power adapter
    std::optional<bool> charging;

    bool operator==(const SystemStatus&) const = default;
    // Any subset of the keys.
    static SystemStatus fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

} // namespace tandrel
