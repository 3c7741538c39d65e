#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QHashFunctions>
#include <QString>

#include <functional>
#include <vector>

namespace tandrel {

// The dotted, lower-case name of a job kind ("shortcut.run"). Any text is a kind; whether one is
// supported is the executor registry's business. Its JSON form is the bare text.
struct JobKind {
    QString rawValue;

    JobKind() = default;
    JobKind(QString rawValue) : rawValue(std::move(rawValue)) { }
    JobKind(const char* rawValue) : rawValue(QString::fromUtf8(rawValue)) { }

    static const JobKind homeList;
    static const JobKind homeSet;
    static const JobKind homeScene;
    static const JobKind homeTV;
    static const JobKind shortcutList;
    static const JobKind shortcutRun;
    static const JobKind cloudApprove;
    // The kinds of the first protocol version, in order.
    static const std::vector<JobKind> v1;

    const QString& description() const { return rawValue; }

    bool operator==(const JobKind&) const = default;
    static JobKind fromJSON(const JSONValue& value);
    JSONValue toJSON() const { return rawValue; }
};

// Inline, so that tables in other files that are built at start-up see them initialised.
inline const JobKind JobKind::homeList { QStringLiteral("home.list") };
inline const JobKind JobKind::homeSet { QStringLiteral("home.set") };
inline const JobKind JobKind::homeScene { QStringLiteral("home.scene") };
inline const JobKind JobKind::homeTV { QStringLiteral("home.tv") };
inline const JobKind JobKind::shortcutList { QStringLiteral("shortcut.list") };
inline const JobKind JobKind::shortcutRun { QStringLiteral("shortcut.run") };
inline const JobKind JobKind::cloudApprove { QStringLiteral("cloud.approve") };
inline const std::vector<JobKind> JobKind::v1 { homeList, homeSet, homeScene, shortcutList, shortcutRun };

inline size_t qHash(const JobKind& kind, size_t seed = 0) noexcept
{
    return qHash(kind.rawValue, seed);
}

} // namespace tandrel

template <>
struct std::hash<tandrel::JobKind> {
    size_t operator()(const tandrel::JobKind& kind) const noexcept { return qHash(kind.rawValue); }
};
