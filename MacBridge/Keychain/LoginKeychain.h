#pragma once

#include "MacBridge/Keychain/KeychainStore.h"
#include "Platform/Keychain.h"

#include <cstdint>
#include <memory>

namespace tandrel {

// The login keychain over the platform's keychain: its generic and internet password items, without
// access groups.
class LoginKeychain : public KeychainStore {
public:
    explicit LoginKeychain(std::shared_ptr<Keychain> keychain);

    std::vector<KeychainItemID> list() const override;
    QByteArray secret(const KeychainItemID& item) const override;
    void add(const KeychainItemID& item, const std::optional<QString>& label, const QByteArray& secret) override;
    void update(const KeychainItemID& item, const QByteArray& secret) override;
    void remove(const KeychainItemID& item) override;
    // Never asks: an item that would need the person gives none, as does a refusal.
    std::optional<QByteArray> silentSecret(const KeychainItemID& item) const override;

    // Throws the sentence for a failing status; `verb` says what could not be done ("save it").
    static void check(std::int32_t status, const QString& verb);

private:
    std::shared_ptr<Keychain> m_keychain;
};

} // namespace tandrel
