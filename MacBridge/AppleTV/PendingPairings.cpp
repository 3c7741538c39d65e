#include "MacBridge/AppleTV/PendingPairings.h"

namespace tandrel {

PendingPairings::PendingPairings(Clock clock)
    : m_clock(std::move(clock))
{
}

void PendingPairings::add(PendingPairing pairing)
{
    const auto earlier = m_items.find(pairing.device.id);
    if (earlier != m_items.end())
        earlier->connection->close();
    m_items.insert(pairing.device.id, std::move(pairing));
    prune();
}

std::optional<PendingPairing> PendingPairings::take(const std::optional<QString>& name)
{
    prune();
    const std::optional<QString> wanted = name ? std::optional(AppleTVNames::trimmed(*name)) : std::nullopt;
    std::optional<QString> fitting;
    for (auto entry = m_items.cbegin(); entry != m_items.cend(); ++entry) {
        if (wanted && !AppleTVNames::same(entry->device.name, *wanted))
            continue;
        if (fitting)
            return std::nullopt;
        fitting = entry.key();
    }
    if (!fitting)
        return std::nullopt;
    return m_items.take(*fitting);
}

void PendingPairings::prune()
{
    const double now = m_clock();
    for (auto entry = m_items.begin(); entry != m_items.end();) {
        if (now - entry->started > longestWait) {
            entry->connection->close();
            entry = m_items.erase(entry);
        } else {
            ++entry;
        }
    }
}

} // namespace tandrel
