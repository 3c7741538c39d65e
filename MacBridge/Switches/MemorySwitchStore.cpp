/*
 * Keeps the keys of the switches that are on in a mutex-guarded set; a key not in it is off.
 */
#include "MacBridge/Switches/MemorySwitchStore.h"

namespace tandrel {

bool MemorySwitchStore::isOn(const QString& key) const
{
    std::lock_guard lock(m_lock);
    return m_on.contains(key);
}

void MemorySwitchStore::set(const QString& key, bool on)
{
    std::lock_guard lock(m_lock);
    if (on)
        m_on.insert(key);
    else
        m_on.remove(key);
}

} // namespace tandrel
