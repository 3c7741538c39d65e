#pragma once

#include <QString>

#include <optional>

namespace tandrel {

// What the file system knows of an item kept in iCloud: whether it is one, and whether this device
// holds its newest version.
class CloudItemStatus {
public:
    virtual ~CloudItemStatus() = default;

    // Asked from a worker thread as well as the event loop's.
    virtual bool isCloudItem(const QString& path) const = 0;
    // Read afresh on every call, never from cached attribute values; none when it can't be read.
    virtual std::optional<bool> isCurrent(const QString& path) const = 0;
    // Asks for the newest version to be fetched; returns without waiting for it. Throws on failure.
    virtual void startDownloading(const QString& path) const = 0;
};

} // namespace tandrel
