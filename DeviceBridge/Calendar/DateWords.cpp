#include "DeviceBridge/Calendar/DateWords.h"

#include "Platform/WallTime.h"

#include <array>

namespace tandrel::DateWords {

namespace {

// Fixed tables rather than a locale's names: the process locale must never show through.
constexpr std::array<const char16_t*, 7> weekdays { u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun" };
constexpr std::array<const char16_t*, 12> months {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec",
};

// A zone that cannot be read counts as UTC, rather than giving no day at all.
QDateTime localOf(const QDateTime& moment, const QTimeZone& zone)
{
    return moment.toTimeZone(zone.isValid() ? zone : QTimeZone::utc());
}

QString dayOf(const QDateTime& local)
{
    const QDate date = local.date();
    if (!date.isValid())
        return {};
    return QString::fromUtf16(weekdays[date.dayOfWeek() - 1]) + QStringLiteral(", ")
        + QString::fromUtf16(months[date.month() - 1]) + QLatin1Char(' ') + QString::number(date.day());
}

} // namespace

QString shortForm(const QDateTime& moment, const QTimeZone& zone)
{
    const QDateTime local = localOf(moment, zone);
    return dayOf(local) + QStringLiteral(", ") + WallTime::twelveHour(local.time().hour(), local.time().minute());
}

QString day(const QDateTime& moment, const QTimeZone& zone)
{
    return dayOf(localOf(moment, zone));
}

} // namespace tandrel::DateWords
