#pragma once

#include <QStringList>

namespace tandrel {

namespace CalendarCapabilities {

// What the calendar executor announces: the service, and the making of calendars by its kind's name.
const QStringList& all();
// The longest name, in characters, of a calendar the device makes.
inline constexpr qsizetype maxName = 100;

} // namespace CalendarCapabilities

} // namespace tandrel
