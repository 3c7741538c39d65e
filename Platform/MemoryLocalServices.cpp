/*
 * Answers browses and resolves from a list of announced services, without waiting or looking at
 * the stop token; one lock guards that list and the recorded waits.
 */
#include "Platform/MemoryLocalServices.h"

namespace tandrel {

void MemoryLocalServices::announce(LocalService service, std::optional<LocalServiceAddress> address)
{
    std::lock_guard guard(m_lock);
    m_entries.append({ std::move(service), std::move(address) });
}

void MemoryLocalServices::clear()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
}

QList<std::chrono::milliseconds> MemoryLocalServices::browses() const
{
    std::lock_guard guard(m_lock);
    return m_browses;
}

QList<LocalService> MemoryLocalServices::browse(const QString& type, std::chrono::milliseconds wait, std::stop_token) const
{
    std::lock_guard guard(m_lock);
    // Recorded before matching, so a browse that finds nothing counts as well.
    m_browses.append(wait);
    QList<LocalService> found;
    for (const Entry& entry : m_entries) {
        if (entry.service.type == type)
            found.append(entry.service);
    }
    return found;
}

std::optional<LocalServiceAddress> MemoryLocalServices::resolve(const LocalService& service, std::chrono::milliseconds,
    std::stop_token) const
{
    std::lock_guard guard(m_lock);
    for (const Entry& entry : m_entries) {
        // Name and type decide, not domain or TXT values; the first announced match wins, and one
        // announced without an address gives none, like an unknown service.
        if (entry.service.name == service.name && entry.service.type == service.type)
            return entry.address;
    }
    return std::nullopt;
}

} // namespace tandrel
