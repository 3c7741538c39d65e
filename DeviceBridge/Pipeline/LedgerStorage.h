#pragma once

#include "DeviceBridge/Pipeline/LedgerEntry.h"
#include "DeviceBridge/Pipeline/LedgerMark.h"

#include <QHash>
#include <QString>

namespace tandrel {

// Where the job ledger keeps its answers and claim marks. Every operation may throw; each save
// replaces everything stored before.
class LedgerStorage {
public:
    using Entries = QHash<QString, LedgerEntry>;
    using Marks = QHash<QString, LedgerMark>;

    virtual ~LedgerStorage();
    virtual Entries load() = 0;
    virtual void save(const Entries& entries) = 0;
    // A storage that keeps no marks keeps answers across restarts, and nothing else.
    virtual Marks loadMarks();
    virtual void saveMarks(const Marks& marks);
};

} // namespace tandrel
