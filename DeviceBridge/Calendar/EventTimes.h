#pragma once

#include <QDateTime>

#include <optional>
#include <utility>

namespace tandrel {

// The longest event and the longest listing window are both 366 days.
namespace EventTimes {

inline constexpr double maxDays = 366;
inline constexpr qint64 maxSeconds = 31'622'400;
inline constexpr qint64 defaultWindowSeconds = 604'800;

// Only when both are given: an ExecutorError (invalid_input) when the end is before the start or
// more than 366 days after it. An end equal to the start is an instant event.
void check(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
// The (start, end) of a listing: from now, for 7 days, unless given. An ExecutorError when the end
// is not after the start or more than 366 days after it.
std::pair<QDateTime, QDateTime> window(
    const std::optional<QDateTime>& start, const std::optional<QDateTime>& end, const QDateTime& now);

} // namespace EventTimes

} // namespace tandrel
