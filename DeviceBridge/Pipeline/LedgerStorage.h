#pragma once

#include "DeviceBridge/Pipeline/LedgerEntry.h"
#include "DeviceBridge/Pipeline/LedgerMark.h"

#include <QHash>
#include <QString>

#include <optional>

namespace tandrel {

// Where the job ledger keeps its answers and claim marks. Every operation may throw.
//
// The ledger itself holds only the marks and reads an answer when a job comes again, so a storage
// answers one record at a time; the whole maps serve to seed, inspect and move a ledger.
class LedgerStorage {
public:
    using Entries = QHash<QString, LedgerEntry>;
    using Marks = QHash<QString, LedgerMark>;

    virtual ~LedgerStorage();

    // Everything stored; each save replaces everything stored before.
    virtual Entries load() = 0;
    virtual void save(const Entries& entries) = 0;
    // A storage that keeps no marks keeps answers across restarts, and nothing else.
    virtual Marks loadMarks();
    virtual void saveMarks(const Marks& marks);

    virtual std::optional<LedgerEntry> answer(const QString& jobId) = 0;
    virtual qsizetype answerCount() = 0;
    // Stores the answer unless the job has one already, and removes the job's mark, in that order
    // or as one write; gives the job's answer as it is now stored.
    virtual JobResult recordAnswer(const QString& jobId, const LedgerEntry& entry) = 0;
    // Stores the mark, replacing the job's earlier one.
    virtual void putMark(const QString& jobId, const LedgerMark& mark);
    // The expiry of the nth answer counted from the one expiring last; none when fewer are stored.
    virtual std::optional<double> nthLatestExpiry(qsizetype n) = 0;
    // Drops the answers and marks that expire before the given time.
    virtual void prune(double beforeMs) = 0;
    // Why this storage cannot write, when it knows so from the start.
    virtual std::optional<QString> cannotWrite() const;

protected:
    // The same operations over maps held in memory, for the storages that hold them.
    static std::optional<double> nthLatestExpiryIn(const Entries& entries, qsizetype n);
    static bool dropBefore(Entries& entries, double beforeMs);
    static bool dropBefore(Marks& marks, double beforeMs);
};

} // namespace tandrel
