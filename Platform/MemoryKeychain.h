#pragma once

#include "Platform/Keychain.h"

#include <map>
#include <mutex>
#include <tuple>

namespace tandrel {

// The keychain kept in this process: for tests, and for a machine whose session offers no Secret
// Service. Secrets live as long as the object.
class MemoryKeychain : public Keychain {
public:
    KeychainRead read(const KeychainItem& item) const override;
    KeychainListing list(KeychainItemClass itemClass) const override;
    std::int32_t add(const KeychainItem& item, const QByteArray& secret,
        const std::optional<QString>& label = std::nullopt) override;
    std::int32_t update(const KeychainItem& item, const QByteArray& secret) override;
    std::int32_t replace(const KeychainItem& item, const QByteArray& secret) override;
    std::int32_t remove(const KeychainItem& item) override;

    // Until called again with success, reads and listings (or additions, updates, replacements and
    // removals) answer this status and change nothing, as a locked or broken keychain would.
    void refuseReads(std::int32_t status);
    void refuseWrites(std::int32_t status);

private:
    using Key = std::tuple<KeychainItemClass, QString, QString, QString>;
    struct Stored {
        QByteArray secret;
        std::optional<QString> label;
        QDateTime modified;
    };

    static Key keyOf(const KeychainItem& item);

    mutable std::mutex m_lock;
    std::map<Key, Stored> m_items;
    std::int32_t m_readRefusal = KeychainStatus::success;
    std::int32_t m_writeRefusal = KeychainStatus::success;
};

} // namespace tandrel
