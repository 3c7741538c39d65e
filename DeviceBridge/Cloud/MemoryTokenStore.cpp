#include "DeviceBridge/Cloud/MemoryTokenStore.h"

namespace tandrel {

std::optional<QString> MemoryTokenStore::load()
{
    std::lock_guard lock(m_mutex);
    return m_token;
}

void MemoryTokenStore::save(const QString& token)
{
    std::lock_guard lock(m_mutex);
    m_token = token;
}

void MemoryTokenStore::remove()
{
    std::lock_guard lock(m_mutex);
    m_token.reset();
}

} // namespace tandrel
