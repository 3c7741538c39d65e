#pragma once

#include "DeviceBridge/Pipeline/LedgerStorage.h"

namespace tandrel {

// The ledger's records in memory only: the ledger made without a storage, and tests.
class MemoryLedgerStorage : public LedgerStorage {
public:
    Entries load() override { return m_entries; }
    void save(const Entries& entries) override { m_entries = entries; }
    Marks loadMarks() override { return m_marks; }
    void saveMarks(const Marks& marks) override { m_marks = marks; }

    std::optional<LedgerEntry> answer(const QString& jobId) override;
    qsizetype answerCount() override { return m_entries.size(); }
    JobResult recordAnswer(const QString& jobId, const LedgerEntry& entry) override;
    void putMark(const QString& jobId, const LedgerMark& mark) override { m_marks.insert(jobId, mark); }
    std::optional<double> nthLatestExpiry(qsizetype n) override;
    void prune(double beforeMs) override;

private:
    Entries m_entries;
    Marks m_marks;
};

} // namespace tandrel
