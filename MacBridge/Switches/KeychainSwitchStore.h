#pragma once

#include "MacBridge/Switches/SwitchStore.h"

#include <QByteArray>

#include <memory>
#include <mutex>
#include <optional>

namespace tandrel {

class Keychain;
struct KeychainItem;

// The signed switch store: a switch that is on is a keychain item whose secret is the HMAC-SHA-256
// of its key under a secret of its own, itself kept in the keychain. Anything else (no item, an item
// whose signature does not hold, no secret, a keychain that refuses) reads as off, so a switch
// cannot be turned on by writing an item without the secret.
class KeychainSwitchStore : public SwitchStore {
public:
    // Items are generic passwords under the service `prefix + ".switches"`, one account per key;
    // the secret is under `prefix + ".switches.secret"`.
    KeychainSwitchStore(std::shared_ptr<Keychain> keychain, const QString& prefix);

    bool isOn(const QString& key) const override;
    // Throws KeychainError when the keychain refuses; turning on makes the secret when there is none.
    void set(const QString& key, bool on) override;

private:
    KeychainItem switchItem(const QString& key) const;
    KeychainItem secretItem() const;
    std::optional<QByteArray> readSecret() const;
    QByteArray makeSecret();

    std::shared_ptr<Keychain> m_keychain;
    QString m_prefix;
    std::mutex m_secretLock;
};

} // namespace tandrel
