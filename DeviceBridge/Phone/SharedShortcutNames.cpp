/*
 * Keeps the allowed shortcut names in a single keychain item by turning the list into JSON text
 * and back. save and load both reach the item through store, so they agree on its service, account
 * and access group.
 */
#include "DeviceBridge/Phone/SharedShortcutNames.h"

#include "DeviceBridge/Phone/ShortcutListAnswer.h"

namespace tandrel::SharedShortcutNames {

KeychainTokenStore store(std::shared_ptr<Keychain> keychain, const QString& accessGroup, const QString& bundlePrefix)
{
    return KeychainTokenStore(std::move(keychain), bundlePrefix + QStringLiteral(".shortcuts.shared"), QStringLiteral("allowed-shortcuts"),
        accessGroup, false);
}

void save(std::shared_ptr<Keychain> keychain, const QStringList& names, const QString& accessGroup, const QString& bundlePrefix)
{
    try {
        store(std::move(keychain), accessGroup, bundlePrefix).save(ShortcutListAnswer::encode(names));
    } catch (...) {
        // A keychain that refuses the copy leaves the last shared list; the app's own list is unchanged.
    }
}

std::optional<QStringList> load(std::shared_ptr<Keychain> keychain, const QString& accessGroup, const QString& bundlePrefix)
{
    try {
        // A saved empty list comes back as an empty list, while none means that nothing could be
        // read or decoded, so the two cases stay distinct.
        return ShortcutListAnswer::decode(store(std::move(keychain), accessGroup, bundlePrefix).load());
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tandrel::SharedShortcutNames
