/*
 * Reads alerts from JSON into one of three alternatives, a moment, a number of minutes before or a
 * place, and writes the one held back as JSON or as words. parseList passes each element to parse,
 * which first settles that a single kind of key is present and then checks its value, leaving
 * places to readLocation. A refusal is thrown as an ExecutorError, so one bad element ends the
 * whole list. json and words take Location as what remains after the other two, so a further
 * alternative needs its own branch in both.
 */
#include "DeviceBridge/Calendar/AlertSpec.h"

#include "DeviceBridge/Calendar/DateWords.h"
#include "DeviceBridge/Calendar/DurationWords.h"
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Model/WholeNumber.h"

#include <cmath>

namespace tandrel {

namespace {

constexpr qsizetype titleInWords = 60;

// Must not return: callers dereference optionals right after their checks, and parse ends on a
// call to this in place of a return.
[[noreturn]] void refuse(const QString& message)
{
    throw ExecutorError(message, ErrorCode::invalidInput);
}

// Needs both objects, because "when" sits beside "location" in the alert and not inside the place.
AlertSpec::Location readLocation(const JSONObject& place, const JSONValue& alert)
{
    const auto latitude = place.contains(QStringLiteral("lat")) ? place.at(QStringLiteral("lat")).doubleValue() : std::nullopt;
    const auto longitude = place.contains(QStringLiteral("lon")) ? place.at(QStringLiteral("lon")).doubleValue() : std::nullopt;
    // A missing coordinate and one that is not a number both arrive as none and share this
    // refusal. The limits themselves are allowed: latitude 90 passes.
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
        refuse(QStringLiteral("A location alert needs \"lat\" (-90 to 90) and \"lon\" (-180 to 180)."));

    const auto title = place.find(QStringLiteral("title"));
    const QString trimmed = title != place.end() && title->second.string() ? title->second.string()->trimmed() : QString();
    const qsizetype length = PerceivedText::count(trimmed);
    // Counted after trimming, so a title of blanks has length 0 and is refused like a missing one.
    if (length < 1 || length > AlertSpec::maxTitle)
        refuse(QStringLiteral("A location alert needs a \"title\" (the place's name, up to 200 characters)."));

    // Stays none when no radius is given, and json() then leaves the key out.
    std::optional<double> radius;
    if (const auto found = place.find(QStringLiteral("radius_m")); found != place.end()) {
        radius = found->second.doubleValue();
        if (radius && (*radius < 50 || *radius > 100000))
            refuse(QStringLiteral("\"radius_m\" is 50 to 100000 metres."));
    }

    const JSONValue* when = alert.find(QStringLiteral("when"));
    // Without a text in "when" the alert is for arriving.
    const QString side = when && when->string() ? *when->string() : QStringLiteral("arriving");
    if (side != u"arriving" && side != u"leaving")
        refuse(QStringLiteral("\"when\" is \"arriving\" or \"leaving\"."));
    // Filled by position, so the order must follow the fields of Location; the last value is true
    // for leaving.
    return { trimmed, *latitude, *longitude, radius, side == u"leaving" };
}

} // namespace

std::optional<QList<AlertSpec>> AlertSpec::parseList(const std::optional<JSONValue>& value)
{
    // None means alerts were not mentioned; an empty list goes on and comes back as an empty list.
    // AgentControlText::alertsPhrase words the two differently.
    if (!value || value->isNull())
        return std::nullopt;
    const auto* elements = value->array();
    if (!elements)
        refuse(QStringLiteral("\"alerts\" is a list, like [{\"before_minutes\": 10}]."));
    // Checked before any element is parsed, so an overlong list is refused for its length whatever
    // it holds.
    if (qsizetype(elements->size()) > maxCount)
        refuse(QStringLiteral("At most %1 alerts.").arg(maxCount));
    QList<AlertSpec> alerts;
    for (const auto& element : *elements)
        alerts << parse(element);
    return alerts;
}

AlertSpec AlertSpec::parse(const JSONValue& value)
{
    const auto* object = value.object();
    if (!object)
        refuse(QStringLiteral("Each alert is an object: {\"at\": …}, {\"before_minutes\": …} or {\"location\": …, \"when\": …}."));
    const JSONValue* at = value.find(QStringLiteral("at"));
    const JSONValue* before = value.find(QStringLiteral("before_minutes"));
    const JSONValue* location = value.find(QStringLiteral("location"));
    const QString exactlyOne = QStringLiteral("Each alert has exactly one of \"at\", \"before_minutes\" or \"location\".");
    // Counts keys by presence, whatever their type: an empty object gives 0 and "at" with
    // "before_minutes" gives 2, and both are refused.
    if ((at ? 1 : 0) + (before ? 1 : 0) + (location ? 1 : 0) != 1)
        refuse(exactlyOne);

    if (at && at->string()) {
        const auto moment = Args::parseDate(*at->string());
        if (!moment)
            refuse(QStringLiteral("\"at\" in an alert must be a date and time like 2026-11-20T18:45:00-06:00."));
        return { At { *moment } };
    }
    if (before && before->isNumber()) {
        const auto minutes = WholeNumber::exact(*before->doubleValue());
        // Zero is allowed; words() reads it as "at the time".
        if (!minutes || *minutes < 0 || *minutes > maxMinutesBefore)
            refuse(QStringLiteral("\"before_minutes\" is a whole number from 0 to %1.").arg(maxMinutesBefore));
        return { Before { *minutes } };
    }
    if (location && location->object())
        return { readLocation(*location->object(), value) };
    // Reached when the one key present has a value of the wrong type, such as a number for "at".
    refuse(exactlyOne);
}

JSONValue AlertSpec::json() const
{
    if (const auto* at = std::get_if<At>(&value))
        return JSONValue::object({ { QStringLiteral("at"), Args::iso(at->moment) } });
    if (const auto* before = std::get_if<Before>(&value))
        return JSONValue::object({ { QStringLiteral("before_minutes"), before->minutes } });
    const auto& place = std::get<Location>(value);
    JSONObject location { { QStringLiteral("title"), place.title }, { QStringLiteral("lat"), place.latitude },
        { QStringLiteral("lon"), place.longitude } };
    if (place.radiusMeters)
        location[QStringLiteral("radius_m")] = *place.radiusMeters;
    // "when" is written beside "location", where readLocation looks for it, and always spelled
    // out, even for the default.
    return JSONValue::object({ { QStringLiteral("location"), std::move(location) },
        { QStringLiteral("when"), place.leaving ? QStringLiteral("leaving") : QStringLiteral("arriving") } });
}

QString AlertSpec::words(const QTimeZone& zone) const
{
    if (const auto* at = std::get_if<At>(&value))
        return QStringLiteral("at ") + DateWords::shortForm(at->moment, zone);
    if (const auto* before = std::get_if<Before>(&value)) {
        if (before->minutes == 0)
            return QStringLiteral("at the time");
        return DurationWords::minutes(before->minutes) + QStringLiteral(" before");
    }
    const auto& place = std::get<Location>(value);
    // A title may hold up to maxTitle characters, so it is shortened here for the sentence; json()
    // keeps it whole.
    return (place.leaving ? QStringLiteral("leaving ") : QStringLiteral("arriving at "))
        + PerceivedText::prefix(place.title, titleInWords);
}

} // namespace tandrel
