/*
 * Converts between job JSON and the store's item types in both directions. On the way in, url only
 * parses, while setAlerts and applyRepeat overwrite the item they are handed; nothing here saves
 * it. On the way out, alertsJSON, repeatJSON and dateJSON rebuild JSON from the item, rounding or
 * leaving out what that JSON can't express. A date without an hour stands for a whole day:
 * components writes it so, and dateJSON tests for it. Bad arguments end in refuse, as
 * invalid_input.
 */
#include "DeviceBridge/Calendar/EventKitFields.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "Platform/WallTime.h"

#include <QHash>
#include <QUrl>

#include <cmath>

namespace tandrel::EventKitFields {

namespace {

constexpr qsizetype maxLink = 2000;

[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::invalidInput);
}

JSONValue numbers(const QList<int>& values)
{
    JSONArray array;
    for (const int value : values)
        array.emplace_back(value);
    return array;
}

} // namespace

// The outer optional tells whether the argument was there, the inner one whether there is a link.
// A caller must test the outer one first, or a request to clear the link looks like no request at
// all.
std::optional<std::optional<QString>> url(const JSONObject& args)
{
    const auto found = args.find(QStringLiteral("url"));
    if (found == args.end())
        return std::nullopt;
    const JSONValue& value = found->second;
    if (value.isNull() || (value.string() && value.string()->isEmpty()))
        return std::optional<QString>();
    const QString* text = value.string();
    if (text && PerceivedText::count(*text) <= maxLink) {
        // Strict mode makes malformed text invalid instead of letting QUrl repair it. The text is
        // then returned as it was sent, not as QUrl would spell it.
        const QUrl link(*text, QUrl::StrictMode);
        const QString scheme = link.scheme().toLower();
        if (link.isValid() && (scheme == u"http" || scheme == u"https"))
            return std::optional<QString>(*text);
    }
    refuse(QStringLiteral("\"url\" must be an http or https link."));
}

void setAlerts(const QList<AlertSpec>& alerts, EventStore::CalendarItem& item)
{
    // Clearing first makes the list a full replacement, so an empty list removes every alarm.
    item.alarms.clear();
    for (const AlertSpec& alert : alerts) {
        EventStore::Alarm alarm;
        if (const auto* at = std::get_if<AlertSpec::At>(&alert.value)) {
            alarm.absoluteDate = at->moment;
        } else if (const auto* before = std::get_if<AlertSpec::Before>(&alert.value)) {
            // The store counts seconds from the item's time, negative for earlier: 15 minutes
            // before becomes -900.
            alarm.relativeOffset = -60.0 * double(before->minutes);
        } else {
            const auto& place = std::get<AlertSpec::Location>(alert.value);
            // A radius that was not given is stored as 0, and alertsJSON turns 0 back into no
            // radius, so the pair must keep the same convention.
            alarm.location = EventStore::StructuredLocation { place.title,
                EventStore::StructuredLocation::Point { place.latitude, place.longitude },
                place.radiusMeters.value_or(0) };
            alarm.proximity = place.leaving ? EventStore::Proximity::leave : EventStore::Proximity::enter;
        }
        item.alarms << alarm;
    }
}

JSONValue alertsJSON(const EventStore::CalendarItem& item)
{
    JSONArray alerts;
    for (const EventStore::Alarm& alarm : item.alarms) {
        AlertSpec alert;
        // A place counts only with both a point and a direction, since the alert needs coordinates
        // and enter or leave. Other alarms fall through to their date, and without one to their
        // offset.
        if (alarm.location && alarm.location->point && alarm.proximity != EventStore::Proximity::none) {
            const auto& place = *alarm.location;
            alert.value = AlertSpec::Location { place.title.value_or(QString()), place.point->latitude,
                place.point->longitude, place.radius > 0 ? std::optional(place.radius) : std::nullopt,
                alarm.proximity == EventStore::Proximity::leave };
        } else if (alarm.absoluteDate) {
            alert.value = AlertSpec::At { alarm.absoluteDate->toUTC() };
        } else {
            // At or after the item's time reads as at the time.
            const double minutes = std::round(alarm.relativeOffset / -60.0);
            // An offset of -900 gives 15 and -90 rounds to 2, while +600 gives -10 and so 0.
            alert.value = AlertSpec::Before { minutes < 1 ? 0 : qint64(minutes) };
        }
        alerts.push_back(alert.json());
    }
    return alerts;
}

bool applyRepeat(const JSONObject& args, EventStore::CalendarItem& item, bool hasAnchor, const QString& anchorName)
{
    // Null leaves the rules alone here, unlike a null "url", which clears the link. Removing them
    // takes a repeat that parses without a frequency.
    const auto found = args.find(QStringLiteral("repeat"));
    if (found == args.end() || found->second.isNull())
        return !item.rules.isEmpty();
    const auto repeat = ReminderRepeat::from(found->second);
    if (!repeat)
        refuse(QStringLiteral(
            "\"repeat\" must be like {\"frequency\": \"daily\"} (daily, weekly, monthly, yearly or none)."));
    // Both refusals come before the clear below, so a bad argument leaves the item's rules as they
    // were.
    if (repeat->frequency && !hasAnchor)
        refuse(QStringLiteral("A repeating item needs ") + anchorName + u'.');
    item.rules.clear();
    if (!repeat->frequency)
        return false;
    // The cast carries the number across, so both frequency enums must number their values alike.
    // repeatJSON depends on the store's numbering too, with daily as 0 to yearly as 3.
    item.rules << rule(*repeat, EventStore::Frequency(int(*repeat->frequency)));
    return true;
}

JSONValue repeatJSON(const EventStore::CalendarItem& item)
{
    if (item.rules.isEmpty())
        return jsonNull;
    // Further rules of the item are not reported, though applyRepeat would replace them all.
    const EventStore::Rule& rule = item.rules.front();
    static const QStringList frequencies { QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly"),
        QStringLiteral("yearly") };
    const int frequency = int(rule.frequency);
    // A frequency outside the four known numbers is reported as "other" instead of indexing past
    // the list.
    JSONObject repeat {
        { QStringLiteral("frequency"),
            frequency >= 0 && frequency < 4 ? frequencies[frequency] : QStringLiteral("other") },
        { QStringLiteral("interval"), rule.interval },
    };
    JSONArray days;
    for (const int weekday : rule.daysOfWeek) {
        // A weekday number without a name is skipped, and if none has one the "days" key is left
        // out.
        if (const auto name = ReminderRepeat::nameOfWeekday(weekday))
            days.emplace_back(*name);
    }
    if (!days.empty())
        repeat.emplace(QStringLiteral("days"), std::move(days));
    // The keys are paired with pointers to the rule's own lists, so nothing is copied until a list
    // that isn't empty is written.
    const std::pair<const char*, const QList<int>*> lists[] { { "month_days", &rule.daysOfMonth },
        { "months", &rule.monthsOfYear }, { "positions", &rule.setPositions } };
    for (const auto& [key, values] : lists) {
        if (!values->isEmpty())
            repeat.emplace(QString::fromLatin1(key), numbers(*values));
    }
    // At most one end is reported, and the end date wins over the count, the same precedence that
    // rule applies when writing.
    if (rule.until)
        repeat.emplace(QStringLiteral("until"), Args::iso(rule.until));
    else if (rule.count && *rule.count >= 1)
        repeat.emplace(QStringLiteral("count"), *rule.count);
    return repeat;
}

EventStore::Rule rule(const ReminderRepeat& repeat, EventStore::Frequency frequency)
{
    EventStore::Rule made;
    made.frequency = frequency;
    made.interval = repeat.interval;
    for (const int weekday : repeat.weekdays) {
        // Weekdays outside 1 to 7 are dropped silently, so a list holding only such numbers gives
        // a rule without weekdays.
        if (weekday >= 1 && weekday <= 7)
            made.daysOfWeek << weekday;
    }
    made.daysOfMonth = repeat.monthDays;
    made.monthsOfYear = repeat.months;
    made.setPositions = repeat.positions;
    if (repeat.until)
        made.until = repeat.until;
    else if (repeat.count)
        made.count = repeat.count;
    return made;
}

EventStore::DateComponents components(const QDateTime& moment, bool allDay, const std::optional<QTimeZone>& zone)
{
    const QTimeZone in = zone && zone->isValid() ? *zone : QTimeZone::systemTimeZone();
    // The date is taken after the zone change, because the day can differ: 23:30 UTC on 20
    // November is already 21 November in a zone one hour ahead.
    const QDateTime local = moment.toTimeZone(in);
    EventStore::DateComponents parts { local.date().year(), local.date().month(), local.date().day() };
    // A whole day carries neither time nor zone, which keeps it on the same calendar day wherever
    // it is read.
    if (!allDay) {
        parts.hour = local.time().hour();
        parts.minute = local.time().minute();
        parts.second = local.time().second();
        parts.timeZone = QString::fromUtf8(in.id());
    }
    return parts;
}

std::optional<QDateTime> moment(const EventStore::DateComponents& components)
{
    // Without a full date there is no moment, whereas a missing hour, minute or second counts as
    // 0, so a whole day starts at midnight.
    if (!components.year || !components.month || !components.day)
        return std::nullopt;
    // Making a zone from its name is costly, and a listing reads thousands of dates in a few zones.
    // The device's zone is looked up only when wanted: finding it reads the system's settings.
    thread_local QHash<QString, QTimeZone> zones;
    // The cache is per thread, so workers need no lock. The device's zone is left out of it and
    // looked up again at each use, so a changed setting isn't hidden by an old entry.
    const auto zone = [&] {
        if (!components.timeZone)
            return QTimeZone::systemTimeZone();
        auto known = zones.find(*components.timeZone);
        if (known == zones.end())
            known = zones.insert(*components.timeZone, QTimeZone(components.timeZone->toUtf8()));
        return *known;
    };
    return WallTime::resolve(QDate(*components.year, *components.month, *components.day),
        QTime(components.hour.value_or(0), components.minute.value_or(0), components.second.value_or(0)), zone());
}

JSONValue dateJSON(const std::optional<EventStore::DateComponents>& components)
{
    if (!components)
        return jsonNull;
    // The day is printed from its parts without passing through a moment, since converting
    // midnight to UTC could move it to the day before.
    if (!components->hour && components->year && components->month && components->day)
        return QString::asprintf("%04d-%02d-%02d", *components->year, *components->month, *components->day);
    return Args::iso(moment(*components));
}

} // namespace tandrel::EventKitFields
