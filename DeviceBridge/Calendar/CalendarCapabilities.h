#pragma once

#include <QStringList>

namespace tandrel {

namespace CalendarCapabilities {

// What the calendar executor announces.
const QStringList& all();
// The longest name, in characters, of a calendar the device makes.
inline constexpr qsizetype maxName = 100;

} // namespace CalendarCapabilities

} // namespace tandrel
