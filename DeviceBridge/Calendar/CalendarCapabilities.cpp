/*
 * Builds the announced list once, on the first call, and hands every caller the same constant
 * object.
 */
#include "DeviceBridge/Calendar/CalendarCapabilities.h"

#include "DeviceBridge/Model/JobKind.h"

namespace tandrel::CalendarCapabilities {

const QStringList& all()
{
    static const QStringList capabilities { QStringLiteral("calendar"), JobKind::calendarCreateCalendar.rawValue };
    return capabilities;
}

} // namespace tandrel::CalendarCapabilities
