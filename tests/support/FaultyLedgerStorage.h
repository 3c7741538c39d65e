/*
 * Forwards each storage call to the wrapped storage, with two public switches that make writes
 * throw before they reach it. The switches are read at the moment of the call, so a test can turn
 * a failure on and off in the middle of a run. Reads are never refused, so they show what the
 * wrapped storage holds after a failed write.
 */
#pragma once

#include "DeviceBridge/Pipeline/LedgerStorage.h"

#include <memory>
#include <stdexcept>

namespace tandrel {

// A ledger storage over another whose writes fail on demand, to show what a failed write leaves.
// Recording an answer (which also removes its mark) is an answer write.
class FaultyLedgerStorage : public LedgerStorage {
public:
    explicit FaultyLedgerStorage(std::shared_ptr<LedgerStorage> inner) : m_inner(std::move(inner)) { }

    bool failSave = false;
    bool failSaveMarks = false;

    Entries load() override { return m_inner->load(); }
    Marks loadMarks() override { return m_inner->loadMarks(); }
    void save(const Entries& entries) override
    {
        failIf(failSave);
        m_inner->save(entries);
    }
    void saveMarks(const Marks& marks) override
    {
        failIf(failSaveMarks);
        m_inner->saveMarks(marks);
    }
    std::optional<LedgerEntry> answer(const QString& jobId) override { return m_inner->answer(jobId); }
    qsizetype answerCount() override { return m_inner->answerCount(); }
    JobResult recordAnswer(const QString& jobId, const LedgerEntry& entry) override
    {
        // Follows failSave alone: with only failSaveMarks set, the call still goes through.
        failIf(failSave);
        return m_inner->recordAnswer(jobId, entry);
    }
    void putMark(const QString& jobId, const LedgerMark& mark) override
    {
        failIf(failSaveMarks);
        m_inner->putMark(jobId, mark);
    }
    std::optional<double> nthLatestExpiry(qsizetype n) override { return m_inner->nthLatestExpiry(n); }
    void prune(double beforeMs) override
    {
        // Either switch stops a prune, and it stops before the wrapped storage has removed
        // anything.
        failIf(failSave || failSaveMarks);
        m_inner->prune(beforeMs);
    }

private:
    static void failIf(bool failing)
    {
        if (failing)
            throw std::runtime_error("the disk is full");
    }

    std::shared_ptr<LedgerStorage> m_inner;
};

} // namespace tandrel
