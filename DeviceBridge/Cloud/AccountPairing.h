#pragma once

#include "DeviceBridge/Cloud/AppAccount.h"
#include "DeviceBridge/Model/PairedDevice.h"

#include <QString>

#include <optional>

namespace tandrel {

// The result of signing in and pairing this device with the account.
struct AccountPairing {
    AppAccount account;
    std::optional<PairedDevice> device; // absent when the device was not paired
    bool aiConnected = false;
    std::optional<QString> pairError; // why the device was not paired

    bool operator==(const AccountPairing&) const = default;
};

} // namespace tandrel
