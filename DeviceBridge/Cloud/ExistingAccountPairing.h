#pragma once

#include "DeviceBridge/Cloud/AccountPairing.h"

#include <optional>

namespace tandrel {

// Pairing through a passkey sign-in: paired, or no passkey was offered.
struct ExistingAccountPairing {
    std::optional<AccountPairing> pairing; // absent: no passkey

    static ExistingAccountPairing paired(AccountPairing pairing) { return { std::move(pairing) }; }
    static ExistingAccountPairing noPasskey() { return {}; }
    bool isNoPasskey() const { return !pairing; }

    bool operator==(const ExistingAccountPairing&) const = default;
};

} // namespace tandrel
