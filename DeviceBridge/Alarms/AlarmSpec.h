#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace tandrel {

// One alarm as the alarm jobs' arguments give it: a label, a time of day, and either the weekdays on
// which it repeats or the single day on which it rings (or neither: the next time the clock shows it).
struct AlarmSpec {
    // A day as the arguments name it; whether the month has that day is not checked.
    struct Day {
        int year = 0;
        int month = 0;
        int day = 0;
        // "2026-11-20"
        QString text() const;
        bool operator==(const Day&) const = default;
    };

    QString label = defaultLabel();
    int hour = 0;
    int minute = 0;
    QList<int> weekdays; // 1 (Sunday) to 7 (Saturday), ascending, no repeats
    std::optional<Day> date; // never together with weekdays

    static constexpr qsizetype maxLabel = 60;
    static QString defaultLabel() { return QStringLiteral("Alarm"); }

    bool operator==(const AlarmSpec&) const = default;

    // The arguments of a job that sets an alarm; a refusal is an ExecutorError (invalid_input).
    static AlarmSpec fromArgs(const JSONObject& args);
    // The stored form read back; none for anything that is not a valid alarm.
    static std::optional<AlarmSpec> fromStored(const std::optional<JSONValue>& stored);

    // "6:30", "06:30" or "18:45": an hour of one or two digits and a minute of two.
    static std::optional<std::pair<int, int>> parseTime(const QString& text);
    // "2026-11-20": ten characters, three numbers between hyphens, month 1 to 12, day 1 to 31.
    static std::optional<Day> parseDate(const QString& text);
    // The weekday numbers of one lower-case word: a weekday name, "weekdays", "weekends", "daily", ...
    static std::optional<QList<int>> dayNumbers(const QString& word);

    bool repeats() const { return !weekdays.isEmpty(); }
    QString timeText() const;
    QStringList dayNames() const;
    // The next moment after `after` at which the alarm rings in the zone, or none for a one-time
    // alarm whose moment has passed or does not exist. A time the clocks skip rings when they jump;
    // a time they show twice rings the first time.
    std::optional<QDateTime> nextFire(const QDateTime& after, const QTimeZone& zone) const;
    // “Wake up”, 6:30 AM every weekday
    QString words() const;
    // {"label", "time", "days", "date"}: itself a valid set of arguments for setting the alarm.
    JSONValue json() const;
};

} // namespace tandrel
