#include "Platform/WallTime.h"

#include <QList>

namespace tandrel::WallTime {

namespace {

constexpr qint64 secondsPerDay = 86400;

QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace

std::optional<QDateTime> resolve(QDate day, QTime time, const QTimeZone& zone)
{
    if (!day.isValid() || !time.isValid() || !zone.isValid())
        return std::nullopt;
    // The wall time read as if it were UTC; a moment shows it when its offset is the difference.
    // Offsets stay within a day, so the zone's changes two days either side are all that matter.
    const qint64 naive = QDateTime(day, time, Qt::UTC).toSecsSinceEpoch();
    const int offsetBefore = zone.offsetFromUtc(at(naive - 2 * secondsPerDay));
    const auto transitions = zone.transitions(at(naive - 2 * secondsPerDay), at(naive + 2 * secondsPerDay));

    QList<int> offsets { offsetBefore };
    for (const auto& transition : transitions)
        offsets << transition.offsetFromUtc;
    std::optional<qint64> first;
    for (const int offset : offsets) {
        const qint64 candidate = naive - offset;
        if (zone.offsetFromUtc(at(candidate)) == offset && (!first || candidate < *first))
            first = candidate;
    }
    if (first)
        return at(*first);

    // Skipped by a jump forward: the first existing time after it is the moment of the jump.
    int previous = offsetBefore;
    for (const auto& transition : transitions) {
        const qint64 jump = transition.atUtc.toSecsSinceEpoch();
        if (jump + previous <= naive && naive < jump + transition.offsetFromUtc)
            return at(jump);
        previous = transition.offsetFromUtc;
    }
    return std::nullopt;
}

QString twelveHour(int hour, int minute)
{
    const int onDial = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(onDial)
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

} // namespace tandrel::WallTime
