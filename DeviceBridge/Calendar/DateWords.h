#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace tandrel {

// Calendar, alert and alarm dates in sentences for the person: always English, whatever the
// device's language, in the zone given (never the device's own unless that is the one passed).
namespace DateWords {

// "Fri, Nov 20, 6:45 PM".
QString shortForm(const QDateTime& moment, const QTimeZone& zone);
// "Fri, Nov 20".
QString day(const QDateTime& moment, const QTimeZone& zone);

} // namespace DateWords

} // namespace tandrel
