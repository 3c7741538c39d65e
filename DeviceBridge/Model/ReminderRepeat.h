#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WireEnum.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <span>

namespace tandrel {

// The repeat rule of a calendar or reminder job's "repeat" argument, read leniently: what cannot be
// used is dropped or clamped, and a value that cannot be a rule at all gives no rule, which the caller
// words as it needs. Every list is ascending without duplicates.
struct ReminderRepeat {
    enum class Frequency { daily, weekly, monthly, yearly };

    std::optional<Frequency> frequency; // absent: the argument said "none", the repetition is removed
    int interval = 1; // 1 to 365
    QList<int> weekdays; // 1 (Sunday) to 7 (Saturday); weekly rules, and monthly or yearly ones with positions
    std::optional<QDateTime> until; // in UTC
    std::optional<qint64> count; // at least 1; never together with until
    QList<int> monthDays; // 1 to 31 or -31 to -1; monthly and yearly rules
    QList<int> months; // 1 to 12; yearly rules
    QList<int> positions; // 1 to 366 or -366 to -1; monthly and yearly rules

    bool operator==(const ReminderRepeat&) const = default;

    // Never fails: a value that is not an object with a usable "frequency" text gives none.
    static std::optional<ReminderRepeat> from(const JSONValue& value);
    // "sunday" for 1 to "saturday" for 7; none for any other number.
    static std::optional<QString> nameOfWeekday(qint64 number);
};

std::span<const WireName<ReminderRepeat::Frequency>> wireNames(ReminderRepeat::Frequency);

} // namespace tandrel
