#include "DeviceBridge/Pipeline/LedgerStorage.h"

namespace tandrel {

LedgerStorage::~LedgerStorage() = default;

LedgerStorage::Marks LedgerStorage::loadMarks()
{
    return {};
}

void LedgerStorage::saveMarks(const Marks&)
{
}

} // namespace tandrel
