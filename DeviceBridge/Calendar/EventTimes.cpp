/*
 * Checks the length of an event and of a listing window against the same limit. The two differ at
 * zero: check accepts an end equal to its start, while window refuses it, as an empty range would
 * list nothing.
 */
#include "DeviceBridge/Calendar/EventTimes.h"

#include "DeviceBridge/Model/ExecutorError.h"

namespace tandrel::EventTimes {

namespace {

// Measuring in milliseconds catches an end even one millisecond over the limit, which a difference
// in whole seconds would round away.
constexpr qint64 maxMilliseconds = maxSeconds * 1000;

} // namespace

void check(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end)
{
    if (!start || !end)
        return;
    const qint64 length = start->msecsTo(*end);
    if (length < 0)
        throw ExecutorError(QStringLiteral("\"end\" is before \"start\"."), ErrorCode::invalidInput);
    if (length > maxMilliseconds)
        throw ExecutorError(QStringLiteral("An event can be at most a year long."), ErrorCode::invalidInput);
}

std::pair<QDateTime, QDateTime> window(
    const std::optional<QDateTime>& start, const std::optional<QDateTime>& end, const QDateTime& now)
{
    const QDateTime from = start.value_or(now);
    // The default end counts from the chosen start, not from now. An end given alone is measured
    // from now, so one already past is refused.
    const QDateTime to = end.value_or(from.addSecs(defaultWindowSeconds));
    const qint64 length = from.msecsTo(to);
    if (length <= 0)
        throw ExecutorError(QStringLiteral("\"end\" must be after \"start\"."), ErrorCode::invalidInput);
    if (length > maxMilliseconds)
        throw ExecutorError(QStringLiteral("List at most 366 days at a time."), ErrorCode::invalidInput);
    return { from, to };
}

} // namespace tandrel::EventTimes
