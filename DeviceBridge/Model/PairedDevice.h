#pragma once

#include "DeviceBridge/Model/DevicePlatform.h"
#include "DeviceBridge/Model/JSONValue.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tandrel {

// One device paired with the account, as the service lists it.
struct PairedDevice {
    QString id;
    QString name;
    DevicePlatform platform = DevicePlatform::unknown;
    // Time stamps as the service gives them.
    double createdAt = 0;
    std::optional<double> lastSeen;
    bool hub = false;
    std::optional<QStringList> capabilities;
    std::optional<bool> canApprove;

    // Without an explicit answer, an iPhone that is not a hub approves; nothing else does.
    bool isApprover() const { return canApprove.value_or(platform == DevicePlatform::ios && !hub); }

    bool operator==(const PairedDevice&) const = default;
    static PairedDevice fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

} // namespace tandrel
