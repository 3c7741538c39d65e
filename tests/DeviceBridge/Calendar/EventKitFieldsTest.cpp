/*
 * Checks the conversions between job JSON and the stored fields of calendar items: links, alerts,
 * repeat rules and dates. Arguments are read or applied to a CalendarItem, then written back as
 * JSON and compared as text. The way back is not always identical, since moments come out in UTC
 * and some values are rounded or dropped.
 */
#include "DeviceBridge/Calendar/EventKitFields.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "support/Refusal.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

std::string text(const JSONValue& value)
{
    return JSCompatibleJSON::utf8(value).toStdString();
}

TEST(EventKitFields, ReadsTheLinkArgument)
{
    const std::string bad = invalidInput("\"url\" must be an http or https link.");
    struct Case {
        const char* name;
        JSONObject args;
        // Two levels carry three answers: an empty outer optional leaves the link as it is, an
        // empty inner one clears it, and a text replaces it.
        std::optional<std::optional<QString>> expected;
        std::string refusal = "no refusal";
    };
    const Case cases[] {
        { "absent leaves the link", {}, std::nullopt },
        { "null clears it", { { "url", nullptr } }, std::optional<QString>() },
        { "empty clears it", { { "url", "" } }, std::optional<QString>() },
        { "scheme in capitals", { { "url", "HTTPS://example.com/a" } },
            std::optional<QString>("HTTPS://example.com/a") },
        { "2000 characters", { { "url", "http://e.com/" + QString(1987, 'a') } },
            std::optional<QString>("http://e.com/" + QString(1987, 'a')) },
        { "2001 characters", { { "url", "http://e.com/" + QString(1988, 'a') } }, std::nullopt, bad },
        { "no scheme", { { "url", "example.com" } }, std::nullopt, bad },
        { "ftp", { { "url", "ftp://example.com" } }, std::nullopt, bad },
        { "a number", { { "url", 5 } }, std::nullopt, bad },
    };
    for (const Case& test : cases) {
        // Stays nullopt when url refuses, because the assignment is never reached; that is why
        // refused rows expect nullopt.
        std::optional<std::optional<QString>> read;
        EXPECT_EQ(refusal([&] { read = EventKitFields::url(test.args); }), test.refusal) << test.name;
        EXPECT_EQ(read, test.expected) << test.name;
    }
}

TEST(EventKitFields, AlarmsReadBackAsTheAlertsTheyCameFrom)
{
    EventStore::CalendarItem item;
    // An alarm already on the item shows that setAlerts replaces the list: three alerts come back,
    // not four.
    item.alarms << EventStore::Alarm {};
    const auto alerts = AlertSpec::parseList(JSONValue::parse(QByteArray(
        R"([{"before_minutes": 0}, {"at": "2026-11-20T18:45:00-06:00"}, {"location": {"title": " Home ", "lat": 41.9, "lon": -87.6, "radius_m": 150}, "when": "leaving"}])")));
    EventKitFields::setAlerts(*alerts, item);
    // The moment comes back in UTC, 18:45 at -06:00 being 00:45Z the next day, and the place title
    // has lost its surrounding spaces.
    EXPECT_EQ(text(EventKitFields::alertsJSON(item)),
        R"([{"before_minutes":0},{"at":"2026-11-21T00:45:00Z"},{"location":{"lat":41.9,"lon":-87.6,"radius_m":150,"title":"Home"},"when":"leaving"}])");

    // Alarms made elsewhere: after the time, 90 seconds before, a place without a title or a proximity.
    EventStore::CalendarItem other;
    // Offsets are seconds relative to the item's time, negative before it. 300 after is reported
    // as 0 minutes before, and -90 as 2 because 1.5 is rounded. The last alarm has a place but no
    // proximity, so it is read as a plain alert 10 minutes before.
    other.alarms << EventStore::Alarm { std::nullopt, 300 } << EventStore::Alarm { std::nullopt, -90 }
                 << EventStore::Alarm { std::nullopt, 0,
                        EventStore::StructuredLocation { std::nullopt, EventStore::StructuredLocation::Point { 1, 2 } },
                        EventStore::Proximity::enter }
                 << EventStore::Alarm { std::nullopt, -600,
                        EventStore::StructuredLocation {
                            QStringLiteral("Gym"), EventStore::StructuredLocation::Point { 1, 2 } } };
    EXPECT_EQ(text(EventKitFields::alertsJSON(other)),
        R"([{"before_minutes":0},{"before_minutes":2},{"location":{"lat":1,"lon":2,"title":""},"when":"arriving"},{"before_minutes":10}])");
}

TEST(EventKitFields, WritesAndReadsTheRepeatRule)
{
    EventStore::CalendarItem item;
    // The anchor flag says whether the item has a date to repeat from, and the last argument is
    // the phrase that names that date in a refusal.
    const auto apply = [&](const char* repeat, bool anchor = true) {
        return EventKitFields::applyRepeat(JSONObject { { "repeat", JSONValue::parse(QByteArray(repeat)) } }, item,
            anchor, "a due date and time (\"due\")");
    };
    EXPECT_TRUE(apply(
        R"({"frequency": "monthly", "interval": 2, "days": ["friday"], "positions": [-1], "until": "2031-01-01T00:00:00Z", "count": 4})"));
    EXPECT_EQ(text(EventKitFields::repeatJSON(item)),
        R"({"days":["friday"],"frequency":"monthly","interval":2,"positions":[-1],"until":"2031-01-01T00:00:00Z"})")
        << "an end date wins over a count";
    // A second rule lets the next checks tell "kept" from "replaced", and shows that reading looks
    // at the first one only.
    item.rules << EventStore::Rule { EventStore::Frequency::daily };
    // Passes even without an anchor, since null asks for no new rule.
    EXPECT_TRUE(EventKitFields::applyRepeat({ { "repeat", nullptr } }, item, false, "a start"))
        << "null keeps the rules";
    EXPECT_EQ(EventKitFields::repeatJSON(item)["frequency"], JSONValue("monthly")) << "only the first rule is read";

    EXPECT_EQ(refusal([&] { apply(R"({"frequency": "daily"})", false); }),
        invalidInput("A repeating item needs a due date and time (\"due\")."));
    // The new rule has to be validated before the old ones are removed, or a refusal would lose
    // them.
    EXPECT_EQ(item.rules.size(), 2) << "a refused rule removes nothing";
    EXPECT_EQ(refusal([&] { apply(R"({"frequency": "hourly"})"); }),
        invalidInput("\"repeat\" must be like {\"frequency\": \"daily\"} (daily, weekly, monthly, yearly or none)."));
    // Removing a repeat needs no anchor either. The result is false here, where the item ends up
    // without rules.
    EXPECT_FALSE(apply(R"({"frequency": "none"})", false));
    EXPECT_EQ(EventKitFields::repeatJSON(item), JSONValue(jsonNull));
}

TEST(EventKitFields, DatesAsComponentsAndBack)
{
    const QDateTime late = QDateTime::fromString("2026-11-20T23:30:00Z", Qt::ISODate);
    // 23:30Z is 17:30 on the 20th in Chicago but 05:00 on the 21st in Kolkata, so the zone decides
    // the day. Asking for a day alone leaves the hour unset.
    const auto chicago = EventKitFields::components(late, true, QTimeZone("America/Chicago"));
    EXPECT_EQ(chicago.day, 20);
    EXPECT_FALSE(chicago.hour);
    EXPECT_EQ(EventKitFields::components(late, true, QTimeZone("Asia/Kolkata")).day, 21);

    auto dayAlone = chicago;
    // Without an hour the components are a calendar day, not a moment, so a change of zone must
    // not shift the date written.
    dayAlone.timeZone = QStringLiteral("Asia/Tokyo");
    EXPECT_EQ(EventKitFields::dateJSON(dayAlone), JSONValue("2026-11-20"));
    EXPECT_EQ(EventKitFields::dateJSON(EventKitFields::components(late, false, QTimeZone("America/Chicago"))),
        JSONValue("2026-11-20T23:30:00Z"));
    EXPECT_EQ(EventKitFields::dateJSON(std::nullopt), JSONValue(jsonNull));
    // A wall time inside the spring gap names the time the clocks jump to.
    EXPECT_EQ(EventKitFields::dateJSON(
                  EventStore::DateComponents { 2031, 3, 9, 2, 30, 0, QStringLiteral("America/Chicago") }),
        JSONValue("2031-03-09T08:00:00Z"));
}

} // namespace
