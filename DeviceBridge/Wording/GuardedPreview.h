#pragma once

#include "DeviceBridge/Model/KindCatalog.h"

#include <QSet>
#include <QString>

#include <optional>

namespace tandrel {

struct Job;

// The prompt for a job that uses a saved password or unlocks or opens a door: its title and the item
// it concerns.
struct GuardedPreview {
    QString title;
    QString item;

    // The job kinds that use a saved password.
    static const QSet<QString> passwordKinds;

    bool operator==(const GuardedPreview&) const = default;

    // `text` is the action's line, which becomes the item.
    static std::optional<GuardedPreview> from(const Job& job, const QString& text,
        const std::optional<QString>& accessoryName = std::nullopt);
};

inline const QSet<QString> GuardedPreview::passwordKinds = KindCatalog::texts(KindCatalog::password);

} // namespace tandrel
