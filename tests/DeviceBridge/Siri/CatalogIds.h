#pragma once

#include "DeviceBridge/Siri/SiriCatalog.h"

#include <QStringList>

namespace tandrel::test {

// The ids of entries, in order: what most catalogue checks compare.
inline QStringList ids(const std::vector<CatalogItem>& items)
{
    QStringList list;
    for (const CatalogItem& item : items)
        list.append(item.id());
    return list;
}

} // namespace tandrel::test
