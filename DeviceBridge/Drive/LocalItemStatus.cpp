#include "DeviceBridge/Drive/LocalItemStatus.h"

namespace tandrel {

bool LocalItemStatus::isCloudItem(const QString&) const
{
    return false;
}

std::optional<bool> LocalItemStatus::isCurrent(const QString&) const
{
    return true;
}

void LocalItemStatus::startDownloading(const QString&) const
{
}

} // namespace tandrel
