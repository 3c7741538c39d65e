#pragma once

#include "DeviceBridge/Cloud/TokenStore.h"
#include "Platform/Keychain.h"

#include <memory>

namespace tandrel {

// One token in one generic-password item of the keychain, as its UTF-8 bytes. A value: copies address
// the same item. Failures throw KeychainError with the keychain's status.
class KeychainTokenStore : public TokenStore {
public:
    // The Mac keeps `useDataProtectionKeychain` as an attribute of the item; the keychains here have one
    // kind of item only, so it is carried but changes nothing.
    KeychainTokenStore(std::shared_ptr<Keychain> keychain, QString service, QString account,
                       std::optional<QString> accessGroup, bool useDataProtectionKeychain);

    // The app's two items: service "<identifier>.device" or ".session", with the identifier of the
    // information list (AppInfo::identifier), account "device-token" for both.
    static KeychainTokenStore deviceToken(std::shared_ptr<Keychain> keychain, const QString& identifier);
    static KeychainTokenStore sessionToken(std::shared_ptr<Keychain> keychain, const QString& identifier);

    const KeychainItem& item() const { return m_item; }
    bool useDataProtectionKeychain() const { return m_useDataProtectionKeychain; }

    // Nothing when the item is missing or its bytes are not UTF-8.
    std::optional<QString> load() override;
    // Replaces the item's secret in one step, so a failed save keeps the earlier token.
    void save(const QString& token) override;
    void remove() override;

private:
    static KeychainTokenStore appItem(std::shared_ptr<Keychain> keychain, const QString& service);

    std::shared_ptr<Keychain> m_keychain;
    KeychainItem m_item;
    bool m_useDataProtectionKeychain;
};

} // namespace tandrel
