#include "MacBridge/Keychain/LoginKeychain.h"

#include "DeviceBridge/Model/CodePointOrder.h"
#include "DeviceBridge/Model/ExecutorError.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

KeychainItem platformItem(const KeychainItemID& item)
{
    return { item.kind == KeychainItemID::Kind::internet ? KeychainItemClass::internetPassword
                                                         : KeychainItemClass::genericPassword,
        item.service, item.account, std::nullopt };
}

const QString readVerb = u"read it"_s;

} // namespace

LoginKeychain::LoginKeychain(std::shared_ptr<Keychain> keychain)
    : m_keychain(std::move(keychain))
{
}

void LoginKeychain::check(std::int32_t status, const QString& verb)
{
    switch (status) {
    case KeychainStatus::success:
        return;
    case KeychainStatus::duplicateItem:
        throw ExecutorError(u"An item with that name and account already exists. Use keychain_update."_s, ErrorCode::failed);
    case KeychainStatus::itemNotFound:
        throw ExecutorError(u"No such item in the login keychain. List them again with keychain_list."_s, ErrorCode::failed);
    case KeychainStatus::authFailed:
    case KeychainStatus::userCanceled:
        throw ExecutorError(u"The user didn't allow it in macOS's keychain prompt."_s, ErrorCode::failed);
    default:
        throw ExecutorError(u"The keychain couldn't %1 (error %2)."_s.arg(verb).arg(status), ErrorCode::failed);
    }
}

std::vector<KeychainItemID> LoginKeychain::list() const
{
    std::vector<KeychainItemID> items;
    for (const auto [itemClass, kind] : { std::pair { KeychainItemClass::genericPassword, KeychainItemID::Kind::generic },
             std::pair { KeychainItemClass::internetPassword, KeychainItemID::Kind::internet } }) {
        const KeychainListing listing = m_keychain->list(itemClass);
        if (listing.status == KeychainStatus::itemNotFound)
            continue;
        check(listing.status, u"be listed"_s);
        for (const KeychainEntry& entry : listing.entries) {
            // The item query never names an access group, so an item kept in one could not be reached.
            if (entry.item.accessGroup || entry.item.service.isEmpty())
                continue;
            items.push_back({ kind, entry.item.service, entry.item.account, entry.label, entry.modified });
        }
    }
    std::sort(items.begin(), items.end(), [](const KeychainItemID& a, const KeychainItemID& b) {
        if (const int order = CodePointOrder::compare(a.service, b.service))
            return order < 0;
        return CodePointOrder::less(a.account, b.account);
    });
    return items;
}

QByteArray LoginKeychain::secret(const KeychainItemID& item) const
{
    const KeychainRead read = m_keychain->read(platformItem(item));
    check(read.status, readVerb);
    // An empty secret is no password to fill in or send.
    if (read.secret.isEmpty())
        throw ExecutorError(u"That item holds no password."_s, ErrorCode::failed);
    return read.secret;
}

std::optional<QByteArray> LoginKeychain::silentSecret(const KeychainItemID& item) const
{
    const KeychainRead read = m_keychain->silentRead(platformItem(item));
    if (read.status == KeychainStatus::interactionNotAllowed || read.status == KeychainStatus::authFailed
        || read.status == KeychainStatus::userCanceled)
        return std::nullopt;
    check(read.status, readVerb);
    return read.secret;
}

void LoginKeychain::add(const KeychainItemID& item, const std::optional<QString>& label, const QByteArray& secret)
{
    check(m_keychain->add(platformItem(item), secret, label), u"save it"_s);
}

void LoginKeychain::update(const KeychainItemID& item, const QByteArray& secret)
{
    check(m_keychain->update(platformItem(item), secret), u"change it"_s);
}

void LoginKeychain::remove(const KeychainItemID& item)
{
    check(m_keychain->remove(platformItem(item)), u"delete it"_s);
}

} // namespace tandrel
