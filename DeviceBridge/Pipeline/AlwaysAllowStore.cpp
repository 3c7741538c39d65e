/*
 * Defines the store's destructor and the joined text form of a kind and detail.
 */
#include "DeviceBridge/Pipeline/AlwaysAllowStore.h"

namespace tandrel {

AlwaysAllowStore::~AlwaysAllowStore() = default;

QString AlwaysAllowStore::combinedKey(const JobKind& kind, const QString& detail)
{
    return kind.rawValue + QChar(unitSeparator) + detail;
}

} // namespace tandrel
