#include "Platform/MemoryKeychain.h"

namespace tandrel {

MemoryKeychain::Key MemoryKeychain::keyOf(const KeychainItem& item)
{
    // An absent and an empty access group are the same group; the key keeps the empty text for both.
    return { item.itemClass, item.service, item.account, item.accessGroup.value_or(QString()) };
}

KeychainRead MemoryKeychain::read(const KeychainItem& item) const
{
    std::lock_guard guard(m_lock);
    if (m_readRefusal != KeychainStatus::success)
        return { m_readRefusal, {} };
    const auto found = m_items.find(keyOf(item));
    if (found == m_items.end())
        return { KeychainStatus::itemNotFound, {} };
    return { KeychainStatus::success, found->second.secret };
}

KeychainListing MemoryKeychain::list(KeychainItemClass itemClass) const
{
    std::lock_guard guard(m_lock);
    if (m_readRefusal != KeychainStatus::success)
        return { m_readRefusal, {} };
    KeychainListing listing;
    // The map's order is the listing's: class, service, account, access group.
    for (const auto& [key, stored] : m_items) {
        const auto& [storedClass, service, account, group] = key;
        if (storedClass != itemClass)
            continue;
        KeychainItem item { storedClass, service, account,
            group.isEmpty() ? std::nullopt : std::optional(group) };
        listing.entries.append({ item, stored.label, stored.modified });
    }
    return listing;
}

std::int32_t MemoryKeychain::add(const KeychainItem& item, const QByteArray& secret,
    const std::optional<QString>& label)
{
    std::lock_guard guard(m_lock);
    if (m_writeRefusal != KeychainStatus::success)
        return m_writeRefusal;
    const auto [where, added] = m_items.try_emplace(keyOf(item),
        Stored { secret, label, QDateTime::currentDateTimeUtc() });
    return added ? KeychainStatus::success : KeychainStatus::duplicateItem;
}

std::int32_t MemoryKeychain::update(const KeychainItem& item, const QByteArray& secret)
{
    std::lock_guard guard(m_lock);
    if (m_writeRefusal != KeychainStatus::success)
        return m_writeRefusal;
    const auto found = m_items.find(keyOf(item));
    if (found == m_items.end())
        return KeychainStatus::itemNotFound;
    found->second.secret = secret;
    found->second.modified = QDateTime::currentDateTimeUtc();
    return KeychainStatus::success;
}

std::int32_t MemoryKeychain::replace(const KeychainItem& item, const QByteArray& secret)
{
    std::lock_guard guard(m_lock);
    if (m_writeRefusal != KeychainStatus::success)
        return m_writeRefusal;
    auto& stored = m_items[keyOf(item)];
    stored.secret = secret;
    stored.modified = QDateTime::currentDateTimeUtc();
    return KeychainStatus::success;
}

std::int32_t MemoryKeychain::remove(const KeychainItem& item)
{
    std::lock_guard guard(m_lock);
    if (m_writeRefusal != KeychainStatus::success)
        return m_writeRefusal;
    return m_items.erase(keyOf(item)) ? KeychainStatus::success : KeychainStatus::itemNotFound;
}

void MemoryKeychain::refuseReads(std::int32_t status)
{
    std::lock_guard guard(m_lock);
    m_readRefusal = status;
}

void MemoryKeychain::refuseWrites(std::int32_t status)
{
    std::lock_guard guard(m_lock);
    m_writeRefusal = status;
}

} // namespace tandrel
