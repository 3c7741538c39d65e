#include "DeviceBridge/Pipeline/LedgerStorage.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace tandrel {

LedgerStorage::~LedgerStorage() = default;

LedgerStorage::Marks LedgerStorage::loadMarks()
{
    return {};
}

void LedgerStorage::saveMarks(const Marks&)
{
}

void LedgerStorage::putMark(const QString&, const LedgerMark&)
{
}

std::optional<QString> LedgerStorage::cannotWrite() const
{
    return std::nullopt;
}

std::optional<double> LedgerStorage::nthLatestExpiryIn(const Entries& entries, qsizetype n)
{
    if (n < 1 || entries.size() < n)
        return std::nullopt;
    std::vector<double> expiries;
    expiries.reserve(size_t(entries.size()));
    for (const LedgerEntry& entry : entries)
        expiries.push_back(entry.expiresAt);
    const auto nth = expiries.begin() + (n - 1);
    std::nth_element(expiries.begin(), nth, expiries.end(), std::greater<>());
    return *nth;
}

bool LedgerStorage::dropBefore(Entries& entries, double beforeMs)
{
    return entries.removeIf([beforeMs](const auto& entry) { return entry.value().expiresAt < beforeMs; }) > 0;
}

bool LedgerStorage::dropBefore(Marks& marks, double beforeMs)
{
    return marks.removeIf([beforeMs](const auto& mark) { return mark.value().expiresAt < beforeMs; }) > 0;
}

} // namespace tandrel
