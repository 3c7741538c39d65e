#pragma once

#include "Platform/Keychain.h"

#include <functional>
#include <map>
#include <mutex>
#include <tuple>

namespace tandrel {

// The keychain kept in this process: for tests, and for a machine whose session offers no Secret
// Service. Secrets live as long as the object.
class MemoryKeychain : public Keychain {
public:
    // Gives the modification dates; the system clock unless a test moves its own.
    using Clock = std::function<QDateTime()>;

    explicit MemoryKeychain(Clock clock = &QDateTime::currentDateTimeUtc);

    KeychainRead read(const KeychainItem& item) const override;
    KeychainRead silentRead(const KeychainItem& item) const override;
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
    // Makes the item one that only asking the person could read, as one another app saved: nobody
    // can answer a prompt here, so its read answers userCanceled and its silent read
    // interactionNotAllowed. itemNotFound when there is no such item.
    std::int32_t markAsking(const KeychainItem& item);

private:
    using Key = std::tuple<KeychainItemClass, QString, QString, QString>;
    struct Stored {
        QByteArray secret;
        std::optional<QString> label;
        QDateTime modified;
        bool asking = false;
    };

    static Key keyOf(const KeychainItem& item);
    KeychainRead readLocked(const KeychainItem& item, std::int32_t askingStatus) const;

    Clock m_clock;
    mutable std::mutex m_lock;
    std::map<Key, Stored> m_items;
    std::int32_t m_readRefusal = KeychainStatus::success;
    std::int32_t m_writeRefusal = KeychainStatus::success;
};

} // namespace tandrel
