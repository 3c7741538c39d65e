#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <variant>

namespace tandrel {

// One alert of an event or a reminder: at a moment, some minutes before the item's time, or on
// arriving at or leaving a place. Alerts read back from a calendar are not held to the limits below,
// which bind only what a job asks for.
struct AlertSpec {
    struct At {
        QDateTime moment; // in UTC
        bool operator==(const At&) const = default;
    };
    struct Before {
        qint64 minutes = 0;
        bool operator==(const Before&) const = default;
    };
    struct Location {
        QString title;
        double latitude = 0;
        double longitude = 0;
        std::optional<double> radiusMeters;
        bool leaving = false; // else on arriving
        bool operator==(const Location&) const = default;
    };

    std::variant<At, Before, Location> value;

    static constexpr qint64 maxMinutesBefore = 40320; // 28 days
    static constexpr qsizetype maxCount = 10;
    static constexpr qsizetype maxTitle = 200;

    bool operator==(const AlertSpec&) const = default;

    // An "alerts" argument: absent or null gives none (the item keeps its alerts), an array gives
    // its alerts in order (none at all for an empty one). Every refusal is an ExecutorError
    // (invalid_input), the first failing alert deciding it.
    static std::optional<QList<AlertSpec>> parseList(const std::optional<JSONValue>& value);
    static AlertSpec parse(const JSONValue& value);
    // {"at": date-time in UTC}, {"before_minutes": n} or {"location": {...}, "when": ...}.
    JSONValue json() const;
    // "at Fri, Nov 20, 6:45 PM", "at the time", "10 minutes before", "arriving at Home".
    QString words(const QTimeZone& zone) const;
};

} // namespace tandrel
