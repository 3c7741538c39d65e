/*
 * Keeps one process-wide tally of font choices behind a mutex. record() adds to it only while the
 * audit is on, and snapshot() returns a copy that later records do not change. Switching off keeps
 * the counts.
 */
#include "TandrelDesign/TandrelFontAudit.h"

#include <QMutex>
#include <QMutexLocker>

#include <array>

namespace TandrelFontAudit {

namespace {

// Indexed by the enum's value, so the order must match Use.
constexpr std::array<const char*, 3> useNames{"display", "text", "label"};

struct State {
    QMutex lock;
    bool on = false;
    QHash<QString, int> counts;
};

State& state()
{
    static State shared;
    return shared;
}

} // namespace

QString toRaw(Use use)
{
    return QLatin1String(useNames[size_t(use)]);
}

std::optional<Use> useFromRaw(const QString& raw)
{
    for (size_t i = 0; i < useNames.size(); ++i) {
        if (raw == QLatin1String(useNames[i]))
            return Use(i);
    }
    return std::nullopt;
}

bool isOn()
{
    QMutexLocker locked(&state().lock);
    return state().on;
}

void setOn(bool on)
{
    QMutexLocker locked(&state().lock);
    state().on = on;
}

QHash<QString, int> snapshot()
{
    QMutexLocker locked(&state().lock);
    return state().counts;
}

void record(Use use, const QString& face, bool fallback)
{
    QMutexLocker locked(&state().lock);
    // Reads the flag directly: isOn() would lock the same non-recursive mutex again and deadlock.
    if (!state().on)
        return;
    // For example "label|system|fallback".
    const QString key = toRaw(use) + u'|' + face + u'|'
        + (fallback ? QStringLiteral("fallback") : QStringLiteral("face"));
    ++state().counts[key];
}

} // namespace TandrelFontAudit
