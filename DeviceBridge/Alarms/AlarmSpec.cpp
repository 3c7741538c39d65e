/*
 * Turns loosely typed job arguments into a checked alarm, and turns that alarm into words, JSON
 * and its next moment to ring. fromArgs is the gate: parseTime, dayNumbers and parseDate report
 * failure as none, and fromArgs turns that into an ExecutorError with a message for the caller.
 * fromStored sends saved JSON through the same gate and turns the error back into none. json
 * writes the keys that fromArgs reads, so a saved alarm meets the same rules again when it is
 * loaded.
 */
#include "DeviceBridge/Alarms/AlarmSpec.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Model/ReminderRepeat.h"
#include "Platform/WallTime.h"

#include <algorithm>

namespace tandrel {

namespace {

// Must not return: fromArgs dereferences *clock and *numbers straight after the checks that call
// this.
[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::invalidInput);
}

// ASCII digits only: no sign, no blanks, no other scripts' digits.
std::optional<int> decimal(QStringView text)
{
    // Nine digits at most keeps the value at or below 999999999, which fits an int, so toInt
    // cannot overflow.
    if (text.isEmpty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return text.toInt();
}

// Qt counts Monday as 1; alarms count Sunday as 1.
int weekdayOf(QDate date)
{
    // Sunday is 7 in Qt and gives 7 % 7 + 1 = 1; Monday gives 2 and Saturday 7.
    return date.dayOfWeek() % 7 + 1;
}

} // namespace

AlarmSpec AlarmSpec::fromArgs(const JSONObject& args)
{
    AlarmSpec alarm;
    // A label that is missing, not a text or blank after trimming leaves the default in place.
    if (const auto label = args.find(QStringLiteral("label")); label != args.end() && label->second.string()) {
        const QString trimmed = label->second.string()->trimmed();
        if (!trimmed.isEmpty())
            alarm.label = trimmed;
    }
    // Measured after trimming and in perceived characters, so outer blanks do not use up the
    // limit.
    if (PerceivedText::count(alarm.label) > maxLabel)
        refuse(QStringLiteral("\"label\" is at most %1 characters.").arg(maxLabel));

    const auto time = args.find(QStringLiteral("time"));
    // A missing time and one that is not a text both end as none, and so get the same refusal as a
    // malformed one.
    const auto clock = time != args.end() && time->second.string() ? parseTime(*time->second.string()) : std::nullopt;
    if (!clock)
        refuse(QStringLiteral("\"time\" is a time of day on the 24-hour clock, like \"06:30\" or \"18:45\"."));
    std::tie(alarm.hour, alarm.minute) = *clock;

    if (const auto days = args.find(QStringLiteral("days")); days != args.end() && days->second.array()) {
        for (const auto& element : *days->second.array()) {
            const QString* word = element.string();
            if (!word)
                continue;
            const auto numbers = dayNumbers(word->toLower());
            if (!numbers)
                refuse(QStringLiteral("\"days\" are weekday names: sunday, monday, tuesday, wednesday, thursday, friday, "
                                      "saturday (or weekdays, weekends, every day)."));
            alarm.weekdays << *numbers;
        }
        // Names may overlap: "weekdays" with "monday" gives 2, 3, 4, 5, 6, 2. Sorting has to come
        // first, because unique drops only neighbouring duplicates. The comparisons in words() and
        // operator== rely on the ascending result.
        std::sort(alarm.weekdays.begin(), alarm.weekdays.end());
        alarm.weekdays.erase(std::unique(alarm.weekdays.begin(), alarm.weekdays.end()), alarm.weekdays.end());
    }

    if (const auto date = args.find(QStringLiteral("date")); date != args.end() && date->second.string()) {
        // Tests the days collected, not the presence of the key, so an empty "days" list may stand
        // beside a date. json() writes exactly that for a one-time alarm.
        if (alarm.repeats())
            refuse(QStringLiteral("Give \"days\" (repeats every week) or \"date\" (rings once), not both."));
        alarm.date = parseDate(*date->second.string());
        if (!alarm.date)
            refuse(QStringLiteral("\"date\" is a day like 2026-11-20."));
    }
    return alarm;
}

std::optional<AlarmSpec> AlarmSpec::fromStored(const std::optional<JSONValue>& stored)
{
    const JSONObject* object = stored ? stored->object() : nullptr;
    if (!object)
        return std::nullopt;
    try {
        return fromArgs(*object);
    } catch (const ExecutorError&) {
        return std::nullopt;
    }
}

std::optional<std::pair<int, int>> AlarmSpec::parseTime(const QString& text)
{
    const auto pieces = QStringView(text).split(u':');
    // The lengths are checked here because decimal() would accept "6:5" or "006:30". Empty pieces
    // are kept by the split, so ":30" fails on its empty hour.
    if (pieces.size() != 2 || pieces[0].size() < 1 || pieces[0].size() > 2 || pieces[1].size() != 2)
        return std::nullopt;
    const auto hour = decimal(pieces[0]);
    const auto minute = decimal(pieces[1]);
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return std::nullopt;
    return std::pair { *hour, *minute };
}

std::optional<AlarmSpec::Day> AlarmSpec::parseDate(const QString& text)
{
    if (PerceivedText::count(text) != 10)
        return std::nullopt;
    const auto pieces = QStringView(text).split(u'-', Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    const auto year = decimal(pieces[0]);
    const auto month = decimal(pieces[1]);
    const auto day = decimal(pieces[2]);
    // The day is not compared with the month's length: 2026-02-30 passes here, and nextFire then
    // builds an invalid QDate from it.
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    return Day { *year, *month, *day };
}

// Matches exactly, so the caller lowers the case first, as fromArgs does.
std::optional<QList<int>> AlarmSpec::dayNumbers(const QString& word)
{
    if (word == u"weekdays")
        return QList<int> { 2, 3, 4, 5, 6 };
    if (word == u"weekends")
        return QList<int> { 1, 7 };
    if (word == u"every day" || word == u"everyday" || word == u"daily")
        return QList<int> { 1, 2, 3, 4, 5, 6, 7 };
    // The names come from the same function that dayNames() uses, so the days json() writes can be
    // read back.
    for (int number = 1; number <= 7; ++number) {
        if (ReminderRepeat::nameOfWeekday(number) == word)
            return QList<int> { number };
    }
    return std::nullopt;
}

QString AlarmSpec::Day::text() const
{
    // Padding turns 2026, 3, 5 into "2026-03-05", the ten characters that parseDate requires.
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QString AlarmSpec::timeText() const
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QStringList AlarmSpec::dayNames() const
{
    QStringList names;
    for (const int weekday : weekdays) {
        if (const auto name = ReminderRepeat::nameOfWeekday(weekday))
            names << *name;
    }
    return names;
}

std::optional<QDateTime> AlarmSpec::nextFire(const QDateTime& after, const QTimeZone& zone) const
{
    if (!after.isValid() || !zone.isValid())
        return std::nullopt;
    const QTime time(hour, minute);
    if (date) {
        const auto moment = WallTime::resolve(QDate(date->year, date->month, date->day), time, zone);
        // Strictly later: asking again from the very moment it rang gives none, not the same
        // moment twice.
        return moment && *moment > after ? moment : std::nullopt;
    }
    // A day before the local date covers a zone whose offset moved it; eight after reach every
    // weekday at least once more.
    const QDate today = after.toTimeZone(zone).date();
    for (QDate day = today.addDays(-1); day <= today.addDays(8); day = day.addDays(1)) {
        // Without weekdays each day qualifies, so a 06:30 alarm asked about at 07:00 gets
        // tomorrow. With Monday alone, asked on Monday at 07:00, the loop passes over today and
        // stops at today + 7.
        if (!weekdays.isEmpty() && !weekdays.contains(weekdayOf(day)))
            continue;
        const auto moment = WallTime::resolve(day, time, zone);
        if (moment && *moment > after)
            return moment;
    }
    return std::nullopt;
}

QString AlarmSpec::words() const
{
    QString repeat;
    // These comparisons need the ascending list without repeats that fromArgs builds. Five
    // separate names from monday to friday therefore read the same as "weekdays".
    if (weekdays == QList<int> { 1, 2, 3, 4, 5, 6, 7 }) {
        repeat = QStringLiteral("every day");
    } else if (weekdays == QList<int> { 2, 3, 4, 5, 6 }) {
        repeat = QStringLiteral("every weekday");
    } else if (weekdays == QList<int> { 1, 7 }) {
        repeat = QStringLiteral("every weekend day");
    } else if (!weekdays.isEmpty()) {
        QStringList names;
        // Only the first letter is raised, so 2 and 4 read "every Monday, Wednesday".
        for (const QString& name : dayNames())
            names << name.left(1).toUpper() + name.mid(1);
        repeat = QStringLiteral("every ") + names.join(QStringLiteral(", "));
    } else if (date) {
        repeat = QStringLiteral("once on ") + date->text();
    } else {
        repeat = QStringLiteral("once");
    }
    return QStringLiteral("“") + label + QStringLiteral("”, ") + WallTime::twelveHour(hour, minute) + QLatin1Char(' ')
        + repeat;
}

JSONValue AlarmSpec::json() const
{
    JSONArray days;
    for (const QString& name : dayNames())
        days.emplace_back(name);
    // A null date is not a text, so fromArgs skips it when the object is read back.
    return JSONValue::object({ { QStringLiteral("label"), label }, { QStringLiteral("time"), timeText() },
        { QStringLiteral("days"), std::move(days) }, { QStringLiteral("date"), date ? JSONValue(date->text()) : jsonNull } });
}

} // namespace tandrel
