/*
 * Holds secrets in an ordered map under one lock, keyed by class, service, account and access
 * group. Reads and writes lock, then answer a set refusal status before they look at the item, so
 * a refused call tells nothing about the map. Outcomes come back as status codes. The clock is
 * called with the lock held and so must not call this keychain.
 */
#include "Platform/MemoryKeychain.h"

namespace tandrel {

MemoryKeychain::Key MemoryKeychain::keyOf(const KeychainItem& item)
{
    // An absent and an empty access group are the same group; the key keeps the empty text for both.
    return { item.itemClass, item.service, item.account, item.accessGroup.value_or(QString()) };
}

MemoryKeychain::MemoryKeychain(Clock clock)
    : m_clock(std::move(clock))
{
}

// Takes the lock itself, so a caller must not hold it. The two reads differ only in the status
// they pass for an asking item; a missing item gives itemNotFound to both.
KeychainRead MemoryKeychain::readLocked(const KeychainItem& item, std::int32_t askingStatus) const
{
    std::lock_guard guard(m_lock);
    if (m_readRefusal != KeychainStatus::success)
        return { m_readRefusal, {} };
    const auto found = m_items.find(keyOf(item));
    if (found == m_items.end())
        return { KeychainStatus::itemNotFound, {} };
    if (found->second.asking)
        return { askingStatus, {} };
    return { KeychainStatus::success, found->second.secret };
}

KeychainRead MemoryKeychain::read(const KeychainItem& item) const
{
    return readLocked(item, KeychainStatus::userCanceled);
}

KeychainRead MemoryKeychain::silentRead(const KeychainItem& item) const
{
    return readLocked(item, KeychainStatus::interactionNotAllowed);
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
        // Undoes keyOf: the empty group turns back into an absent one, so an item saved with an
        // empty group is listed without one.
        KeychainItem item { storedClass, service, account,
            group.isEmpty() ? std::nullopt : std::optional(group) };
        // Asking items are listed too, since no secret is part of an entry.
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
    if (!item.isNameable())
        return KeychainStatus::param;
    // try_emplace leaves an existing item as it was, so a duplicate changes neither secret, label
    // nor date.
    const auto [where, added] = m_items.try_emplace(keyOf(item), Stored { secret, label, m_clock() });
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
    // Label and asking mark stay; an asking item still refuses its reads after an update.
    found->second.secret = secret;
    found->second.modified = m_clock();
    return KeychainStatus::success;
}

std::int32_t MemoryKeychain::replace(const KeychainItem& item, const QByteArray& secret)
{
    std::lock_guard guard(m_lock);
    if (m_writeRefusal != KeychainStatus::success)
        return m_writeRefusal;
    if (!item.isNameable())
        return KeychainStatus::param;
    // Creates the entry when there is none, without a label and not asking; an existing one keeps
    // both.
    auto& stored = m_items[keyOf(item)];
    stored.secret = secret;
    stored.modified = m_clock();
    return KeychainStatus::success;
}

std::int32_t MemoryKeychain::remove(const KeychainItem& item)
{
    std::lock_guard guard(m_lock);
    if (m_writeRefusal != KeychainStatus::success)
        return m_writeRefusal;
    return m_items.erase(keyOf(item)) ? KeychainStatus::success : KeychainStatus::itemNotFound;
}

std::int32_t MemoryKeychain::markAsking(const KeychainItem& item)
{
    std::lock_guard guard(m_lock);
    const auto found = m_items.find(keyOf(item));
    if (found == m_items.end())
        return KeychainStatus::itemNotFound;
    // Write refusals do not apply here. Nothing clears the mark but removing the item; adding it
    // again starts unmarked.
    found->second.asking = true;
    return KeychainStatus::success;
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
