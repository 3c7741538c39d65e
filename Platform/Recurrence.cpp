/*
 * Expands a recurrence rule into the moments at which an event starts, from its first start up to
 * a stop. starts() walks the rule's periods in order; period() works out the days of one of them,
 * with helpers that select by weekday, day of month and position. Days are held in ordered sets
 * and periods move forward in time, so the moments come out ascending and the walk can end at the
 * first one past a limit.
 */
#include "Platform/Recurrence.h"

#include "Platform/WallTime.h"

#include <algorithm>
#include <set>

namespace tandrel::Recurrence {

namespace {

using Rule = EventStore::Rule;
using Days = std::set<QDate>;

// 1 Sunday to 7 Saturday; Qt counts from Monday.
int weekdayOf(QDate day)
{
    // Sunday is 7 in Qt: 7 % 7 + 1 = 1. Monday gives 2 and Saturday 7.
    return day.dayOfWeek() % 7 + 1;
}

bool inMonths(const Rule& rule, QDate day)
{
    return rule.monthsOfYear.isEmpty() || rule.monthsOfYear.contains(day.month());
}

// Day n of a month, counting from its end when negative; none when the month has no such day.
std::optional<QDate> dayOfMonth(int year, int month, int n)
{
    const int length = QDate(year, month, 1).daysInMonth();
    // In April, -1 gives 30 + 1 - 1 = 30, the last day. 0 gives 31 and falls to the range check,
    // as does 31 itself.
    const int day = n > 0 ? n : length + 1 + n;
    if (day < 1 || day > length)
        return std::nullopt;
    return QDate(year, month, day);
}

void addWeekdays(Days& days, QDate from, QDate through, const QList<int>& weekdays)
{
    for (QDate day = from; day <= through; day = day.addDays(1)) {
        if (weekdays.contains(weekdayOf(day)))
            days.insert(day);
    }
}

// The days of one month of a monthly or yearly rule.
void addMonthDays(Days& days, const Rule& rule, int year, int month, QDate first)
{
    // Days of the month come before weekdays, and the first start's own day is used when the rule
    // names neither. A day the month lacks is left out, not moved: a start on the 31st has no
    // occurrence in April.
    if (!rule.daysOfMonth.isEmpty()) {
        for (const int n : rule.daysOfMonth) {
            if (const auto day = dayOfMonth(year, month, n))
                days.insert(*day);
        }
    } else if (!rule.daysOfWeek.isEmpty()) {
        const QDate start(year, month, 1);
        addWeekdays(days, start, start.addMonths(1).addDays(-1), rule.daysOfWeek);
    } else if (const auto day = dayOfMonth(year, month, first.day())) {
        days.insert(*day);
    }
}

// Positive positions count from a period's first day, negative ones from its last.
Days pick(const Days& days, const QList<int>& positions)
{
    if (positions.isEmpty())
        return days;
    const std::vector<QDate> ordered(days.begin(), days.end());
    const auto size = qsizetype(ordered.size());
    Days picked;
    for (const int position : positions) {
        // Of the 3rd, 10th, 17th and 24th, position 2 picks the 10th and -1 the 24th. Position 0
        // and those beyond either end pick nothing.
        const qsizetype index = position > 0 ? position - 1 : size + position;
        if (index >= 0 && index < size)
            picked.insert(ordered[size_t(index)]);
    }
    return picked;
}

// The days of the rule's period number `period` (0 is the first's), and where that period begins.
std::pair<Days, QDate> period(const Rule& rule, QDate first, qint64 period)
{
    // An interval below 1 counts as 1; otherwise the periods would not advance and the walk in
    // starts() might not end.
    const qint64 step = qint64(std::max(rule.interval, 1)) * period;
    Days days;
    switch (rule.frequency) {
    case EventStore::Frequency::daily: {
        const QDate day = first.addDays(step);
        const bool kept = inMonths(rule, day) && (rule.daysOfWeek.isEmpty() || rule.daysOfWeek.contains(weekdayOf(day)))
            && (rule.daysOfMonth.isEmpty() || std::any_of(rule.daysOfMonth.begin(), rule.daysOfMonth.end(), [&](int n) {
                   return dayOfMonth(day.year(), day.month(), n) == day;
               }));
        if (kept)
            days.insert(day);
        return { days, day };
    }
    case EventStore::Frequency::weekly: {
        // Weeks begin on Sunday.
        const QDate sunday = first.addDays(1 - weekdayOf(first) + 7 * step);
        const QList<int> weekdays = rule.daysOfWeek.isEmpty() ? QList<int> { weekdayOf(first) } : rule.daysOfWeek;
        addWeekdays(days, sunday, sunday.addDays(6), weekdays);
        // Tested day by day, because one week can lie in two months.
        std::erase_if(days, [&](QDate day) { return !inMonths(rule, day); });
        return { pick(days, rule.setPositions), sunday };
    }
    case EventStore::Frequency::monthly: {
        // Counted from the 1st, since adding a month to the 31st would be cut to a shorter month's
        // last day.
        const QDate month = QDate(first.year(), first.month(), 1).addMonths(int(step));
        if (inMonths(rule, month))
            addMonthDays(days, rule, month.year(), month.month(), first);
        return { pick(days, rule.setPositions), month };
    }
    case EventStore::Frequency::yearly: {
        const int year = first.year() + int(step);
        // With weekdays alone the whole year is one pool, so position 1 with Monday picks the
        // year's first Monday.
        if (rule.monthsOfYear.isEmpty() && rule.daysOfMonth.isEmpty() && !rule.daysOfWeek.isEmpty()) {
            addWeekdays(days, QDate(year, 1, 1), QDate(year, 12, 31), rule.daysOfWeek);
        } else {
            const QList<int> months = rule.monthsOfYear.isEmpty() ? QList<int> { first.month() } : rule.monthsOfYear;
            for (const int month : months) {
                // A month outside this range would make invalid dates, on which the loop in
                // addWeekdays() would never end.
                if (month >= 1 && month <= 12)
                    addMonthDays(days, rule, year, month, first);
            }
        }
        return { pick(days, rule.setPositions), QDate(year, 1, 1) };
    }
    }
    return { days, first };
}

} // namespace

QList<QDateTime> starts(const Rule& rule, const QDateTime& first, const QTimeZone& zone, const QDateTime& stop)
{
    QList<QDateTime> found;
    if (!first.isValid() || first >= stop)
        return found;
    const QDateTime local = first.toTimeZone(zone);
    const QDate firstDay = local.date();
    const QTime time = local.time();
    // Past this day no period can hold an occurrence before the stop.
    const QDate lastDay = stop.toTimeZone(zone).date().addDays(1);
    const auto more = [&] { return !rule.count || found.size() < *rule.count; };

    // The first start is included without testing it against the rule, and it counts towards the
    // rule's count: a count of 1 gives just this one.
    found << first;
    for (qint64 number = 0; more(); ++number) {
        const auto [days, begins] = period(rule, firstDay, number);
        if (!begins.isValid() || begins > lastDay)
            break;
        for (const QDate day : days) {
            // The first period may begin before the first start, as a week does on its Sunday.
            // Those days are skipped, and so is the first day, already in the list.
            if (day <= firstDay)
                continue;
            // The local time of day is kept, so a 09:00 event stays at 09:00 when the zone's
            // clocks change. A day that resolves to no moment is passed over and uses up none of
            // the count.
            const auto moment = WallTime::resolve(day, time, zone);
            if (!moment)
                continue;
            // The stop is exclusive and the rule's own end inclusive.
            if (*moment >= stop || (rule.until && *moment > *rule.until))
                return found;
            found << *moment;
            if (!more())
                return found;
        }
    }
    return found;
}

} // namespace tandrel::Recurrence
