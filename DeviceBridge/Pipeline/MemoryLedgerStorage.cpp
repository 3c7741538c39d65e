#include "DeviceBridge/Pipeline/MemoryLedgerStorage.h"

namespace tandrel {

std::optional<LedgerEntry> MemoryLedgerStorage::answer(const QString& jobId)
{
    const auto entry = m_entries.constFind(jobId);
    if (entry == m_entries.constEnd())
        return std::nullopt;
    return *entry;
}

JobResult MemoryLedgerStorage::recordAnswer(const QString& jobId, const LedgerEntry& entry)
{
    auto stored = m_entries.find(jobId);
    if (stored == m_entries.end())
        stored = m_entries.insert(jobId, entry);
    m_marks.remove(jobId);
    return stored->result;
}

std::optional<double> MemoryLedgerStorage::nthLatestExpiry(qsizetype n)
{
    return nthLatestExpiryIn(m_entries, n);
}

void MemoryLedgerStorage::prune(double beforeMs)
{
    dropBefore(m_entries, beforeMs);
    dropBefore(m_marks, beforeMs);
}

} // namespace tandrel
