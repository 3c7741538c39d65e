#pragma once

#include "DeviceBridge/Cloud/KeychainTokenStore.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace tandrel {

// The shortcut names the person allows on the iPhone edition, kept in one item of the shared
// keychain as a compact JSON array, so every program of the access group reads the same list.
namespace SharedShortcutNames {

// Service "<bundlePrefix>.shortcuts.shared", account "allowed-shortcuts", in the access group.
KeychainTokenStore store(std::shared_ptr<Keychain> keychain, const QString& accessGroup, const QString& bundlePrefix);
// Replaces the stored names; a keychain failure leaves them unsaved and is not reported.
void save(std::shared_ptr<Keychain> keychain, const QStringList& names, const QString& accessGroup, const QString& bundlePrefix);
// None when nothing readable is stored: no item, a keychain failure or a value that is not a list of names.
std::optional<QStringList> load(std::shared_ptr<Keychain> keychain, const QString& accessGroup, const QString& bundlePrefix);

} // namespace SharedShortcutNames

} // namespace tandrel
