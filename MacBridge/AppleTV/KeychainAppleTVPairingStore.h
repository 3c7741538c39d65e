#pragma once

#include "MacBridge/AppleTV/AppleTVPairingStore.h"
#include "Platform/Keychain.h"

#include <memory>

namespace tandrel {

// The list as compact JSON in one generic keychain item, service the app's identifier +
// ".appletv.pairings", account "pairings". Keychain calls may wait, so they run on a worker.
class KeychainAppleTVPairingStore : public AppleTVPairingStore {
public:
    static const QString label; // "Tandrel Apple TV pairings"

    KeychainAppleTVPairingStore(std::shared_ptr<Keychain> keychain, QString bundleIdentifier);

    KeychainItem item() const;
    // Where data that no longer decodes is set aside before a change writes over it.
    KeychainItem unreadableItem() const;

    QCoro::Task<QList<SavedAppleTV>> load() override;
    // No item is an empty list; a read failure is "Keychain error N."; damaged data is first copied
    // to the unreadable item, then reads as empty.
    QCoro::Task<QList<SavedAppleTV>> loadForChange() override;
    // Updates the item, adding it with its label when there is none.
    QCoro::Task<void> save(QList<SavedAppleTV> list) override;

private:
    std::shared_ptr<Keychain> m_keychain;
    QString m_service;
};

} // namespace tandrel
