#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <optional>

namespace tandrel {

// A wall-clock time on a day in a zone, as the moment it names. Qt makes a time inside a gap invalid
// and takes the later of two in an overlap; clocks and calendars want the time the clocks jump to and
// the first of the two, so both are read from the zone's own transitions.
namespace WallTime {

// None only for an invalid day or time.
std::optional<QDateTime> resolve(QDate day, QTime time, const QTimeZone& zone);
// The time of day on the 12-hour clock, in English: "6:45 PM", "12:05 AM".
QString twelveHour(int hour, int minute);

} // namespace WallTime

} // namespace tandrel
