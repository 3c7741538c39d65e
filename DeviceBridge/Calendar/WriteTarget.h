#pragma once

#include "DeviceBridge/Model/WireEnum.h"

#include <QList>
#include <QString>

#include <optional>
#include <span>

namespace tandrel {

// Where a new item goes (a calendar, a calendar account, a contacts account), chosen the same way
// by every executor over the places it lists, with the same refusals. Nothing here knows a framework:
// an executor turns its places into options and uses the chosen option's id.
namespace WriteTarget {

enum class Kind {
    synced, // belongs to an account that syncs it beyond this device
    local, // only on this device
    readOnly,
};

std::span<const WireName<Kind>> wireNames(Kind);

struct Option {
    QString id;
    QString title;
    Kind kind = Kind::synced;
    bool operator==(const Option&) const = default;
};

struct RGB {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const RGB&) const = default;
};

// The named place (by id first, then by title in any letter case), else without a name the default
// place when it syncs, or the only synced place there is. A default kept only on this device is never
// used silently. Refusals are ExecutorErrors that list the writable places.
Option choose(const std::optional<QString>& name, const QList<Option>& options,
    const std::optional<QString>& defaultId, const QString& noun);
// The synced account titled "iCloud", in any letter case; else an ExecutorError (not_found).
Option iCloud(const QList<Option>& options);
// "#1A8CC7" or "1a8cc7" as red, green and blue from 0 to 1; none for any other text.
std::optional<RGB> rgb(const QString& text);
// "Calendars: Home (this device only), Work."; empty for no options.
QString describeOptions(const QList<Option>& options, const QString& noun);

} // namespace WriteTarget

} // namespace tandrel
