#include "MacBridge/Keychain/KeychainStore.h"

#include "DeviceBridge/Model/ExecutorError.h"

namespace tandrel {

std::optional<QByteArray> KeychainStore::silentSecret(const KeychainItemID& item) const
{
    try {
        return secret(item);
    } catch (const ExecutorError&) {
        return std::nullopt;
    }
}

} // namespace tandrel
