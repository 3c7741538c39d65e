/*
 * Keeps recent page readings in a vector, oldest first, and hands out copies of them. A mutex
 * guards the vector in every method, so calls may come from several threads. Age is checked only
 * when entry() looks one up.
 */
#include "MacKit/Safari/SafariSnapshotStore.h"

#include "MacKit/Actions/ActionError.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

SafariSnapshotStore::SafariSnapshotStore(Clock now)
    : m_now(std::move(now))
{
}

void SafariSnapshotStore::put(Entry entry)
{
    const std::lock_guard lock(m_lock);
    // Removing the old entry first makes a reading stored again under its identifier the newest,
    // at the back.
    std::erase_if(m_entries, [&](const Entry& held) { return held.id == entry.id; });
    m_entries.push_back(std::move(entry));
    // With nine entries held and eight kept, the range covers just the first one.
    if (m_entries.size() > kept)
        m_entries.erase(m_entries.begin(), m_entries.end() - kept);
}

SafariSnapshotStore::Entry SafariSnapshotStore::entry(const QString& id, qint64 window, qint64 tab)
{
    // The clock is read before locking, so the caller's function never runs under the mutex.
    const double now = m_now();
    const std::lock_guard lock(m_lock);
    // An entry aged exactly 600 seconds still counts.
    std::erase_if(m_entries, [&](const Entry& held) { return now - held.at > lifetime; });
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& held) { return held.id == id; });
    if (found == m_entries.end())
        throw ActionError(u"That snapshot is old or unknown. Read the page again."_s);
    if (found->window != window || found->tab != tab)
        throw ActionError(u"That snapshot is from another tab. Read this tab first."_s);
    return *found;
}

std::optional<std::pair<SafariSnapshotStore::Entry, SafariElement>> SafariSnapshotStore::element(
    const QString& id, const QString& ref) const
{
    const std::lock_guard lock(m_lock);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& held) { return held.id == id; });
    if (found == m_entries.end())
        return std::nullopt;
    const auto element = found->elements.find(ref);
    if (element == found->elements.end())
        return std::nullopt;
    return std::pair { *found, element->second };
}

} // namespace tandrel
