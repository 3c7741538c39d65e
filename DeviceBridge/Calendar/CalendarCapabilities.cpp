#include "DeviceBridge/Calendar/CalendarCapabilities.h"

namespace tandrel::CalendarCapabilities {

const QStringList& all()
{
    static const QStringList capabilities { QStringLiteral("calendar"), QStringLiteral("calendar.calendar_create") };
    return capabilities;
}

} // namespace tandrel::CalendarCapabilities
