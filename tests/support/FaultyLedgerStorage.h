#pragma once

#include "DeviceBridge/Pipeline/LedgerStorage.h"

#include <memory>
#include <stdexcept>

namespace tandrel {

// A ledger storage over another whose writes fail on demand, to show what a failed write leaves.
class FaultyLedgerStorage : public LedgerStorage {
public:
    explicit FaultyLedgerStorage(std::shared_ptr<LedgerStorage> inner) : m_inner(std::move(inner)) { }

    bool failSave = false;
    bool failSaveMarks = false;
    int saves = 0;
    int markSaves = 0;

    Entries load() override { return m_inner->load(); }
    Marks loadMarks() override { return m_inner->loadMarks(); }
    void save(const Entries& entries) override
    {
        ++saves;
        if (failSave)
            throw std::runtime_error("the disk is full");
        m_inner->save(entries);
    }
    void saveMarks(const Marks& marks) override
    {
        ++markSaves;
        if (failSaveMarks)
            throw std::runtime_error("the disk is full");
        m_inner->saveMarks(marks);
    }

private:
    std::shared_ptr<LedgerStorage> m_inner;
};

} // namespace tandrel
