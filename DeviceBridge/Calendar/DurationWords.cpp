/*
 * Tries the largest unit first and keeps minutes when no larger one divides evenly: 20160 gives "2
 * weeks", 2880 "2 days", 1500 "25 hours" and 61 "61 minutes".
 */
#include "DeviceBridge/Calendar/DurationWords.h"

namespace tandrel::DurationWords {

namespace {

QString counted(qint64 number, const char* unit)
{
    return QString::number(number) + QLatin1Char(' ') + QLatin1String(unit) + (number == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString minutes(qint64 count)
{
    if (count % 10080 == 0)
        return counted(count / 10080, "week");
    if (count % 1440 == 0)
        return counted(count / 1440, "day");
    if (count % 60 != 0)
        return counted(count, "minute");
    return counted(count / 60, "hour");
}

} // namespace tandrel::DurationWords
