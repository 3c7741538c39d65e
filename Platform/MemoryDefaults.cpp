/*
 * Keeps values in a map under a lock.
 */
#include "Platform/MemoryDefaults.h"

namespace tandrel {

QVariant MemoryDefaults::value(const QString& key) const
{
    std::lock_guard guard(m_lock);
    return m_values.value(key);
}

void MemoryDefaults::setValue(const QString& key, const QVariant& value)
{
    // Normalised before locking. A value that comes out invalid removes the key, so value() then
    // gives an invalid QVariant.
    const QVariant stored = normalized(value);
    std::lock_guard guard(m_lock);
    if (stored.isValid())
        m_values.insert(key, stored);
    else
        m_values.remove(key);
}

void MemoryDefaults::remove(const QString& key)
{
    std::lock_guard guard(m_lock);
    m_values.remove(key);
}

} // namespace tandrel
