#pragma once

#include "Platform/Keychain.h"

namespace tandrel {

// The keychain of a desktop session: password items in one collection of the Secret Service, reached
// over the session bus. A locked collection is unlocked on first use, which may show the desktop's own
// prompt; a dismissed prompt answers userCanceled.
class SecretServiceKeychain : public Keychain {
public:
    // Collection aliases every Secret Service knows: the person's default keyring, and the one kept in
    // the service's memory until it stops, which needs no unlocking.
    static inline const QString defaultCollection = QStringLiteral("default");
    static inline const QString sessionCollection = QStringLiteral("session");

    explicit SecretServiceKeychain(QString collection);

    const QString& collection() const { return m_collection; }

    // success when the service answers and has the collection; it does not unlock it.
    std::int32_t check() const;

    KeychainRead read(const KeychainItem& item) const override;
    // Never unlocks: a locked collection answers interactionNotAllowed.
    KeychainRead silentRead(const KeychainItem& item) const override;
    KeychainListing list(KeychainItemClass itemClass) const override;
    std::int32_t add(const KeychainItem& item, const QByteArray& secret,
        const std::optional<QString>& label = std::nullopt) override;
    std::int32_t update(const KeychainItem& item, const QByteArray& secret) override;
    std::int32_t replace(const KeychainItem& item, const QByteArray& secret) override;
    std::int32_t remove(const KeychainItem& item) override;

private:
    KeychainRead readSecret(const KeychainItem& item, bool unlock) const;

    QString m_collection;
};

} // namespace tandrel
