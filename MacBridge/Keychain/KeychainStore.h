#pragma once

#include "MacBridge/Keychain/KeychainItemID.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace tandrel {

// The person's saved passwords, as the keychain jobs reach them. Plain blocking calls; every failure
// is an ExecutorError (code "failed") written for the AI agent.
class KeychainStore {
public:
    virtual ~KeychainStore() = default;

    // Every generic and internet password item, attributes only, by service and then account.
    virtual std::vector<KeychainItemID> list() const = 0;
    // The password; the platform may ask the person first.
    virtual QByteArray secret(const KeychainItemID& item) const = 0;
    virtual void add(const KeychainItemID& item, const std::optional<QString>& label, const QByteArray& secret) = 0;
    // Replaces only the password.
    virtual void update(const KeychainItemID& item, const QByteArray& secret) = 0;
    virtual void remove(const KeychainItemID& item) = 0;
    // The password only when it can be read without asking anyone; none when it would ask or the
    // person refused. This default reads it and turns every failure into none.
    virtual std::optional<QByteArray> silentSecret(const KeychainItemID& item) const;
};

} // namespace tandrel
