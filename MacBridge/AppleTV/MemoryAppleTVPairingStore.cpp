#include "MacBridge/AppleTV/MemoryAppleTVPairingStore.h"

namespace tandrel {

QList<SavedAppleTV> MemoryAppleTVPairingStore::items() const
{
    std::lock_guard guard(m_lock);
    return m_items;
}

QCoro::Task<QList<SavedAppleTV>> MemoryAppleTVPairingStore::load() { co_return items(); }

QCoro::Task<QList<SavedAppleTV>> MemoryAppleTVPairingStore::loadForChange() { co_return items(); }

QCoro::Task<void> MemoryAppleTVPairingStore::save(QList<SavedAppleTV> list)
{
    std::lock_guard guard(m_lock);
    m_items = std::move(list);
    co_return;
}

} // namespace tandrel
