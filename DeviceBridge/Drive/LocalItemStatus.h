#pragma once

#include "DeviceBridge/Drive/CloudItemStatus.h"

namespace tandrel {

// This machine keeps no folder in iCloud: every item is local and current, nothing is downloaded.
class LocalItemStatus final : public CloudItemStatus {
public:
    bool isCloudItem(const QString& path) const override;
    std::optional<bool> isCurrent(const QString& path) const override;
    void startDownloading(const QString& path) const override;
};

} // namespace tandrel
