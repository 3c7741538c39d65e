#pragma once

#include "Platform/MemoryKeychain.h"

namespace tandrel::test {

// A keychain that refuses every write, as a locked one does.
class LockedKeychain : public MemoryKeychain {
public:
    std::int32_t add(const KeychainItem&, const QByteArray&, const std::optional<QString>&) override { return KeychainStatus::interactionNotAllowed; }
    std::int32_t update(const KeychainItem&, const QByteArray&) override { return KeychainStatus::interactionNotAllowed; }
    std::int32_t replace(const KeychainItem&, const QByteArray&) override { return KeychainStatus::interactionNotAllowed; }
};

} // namespace tandrel::test
