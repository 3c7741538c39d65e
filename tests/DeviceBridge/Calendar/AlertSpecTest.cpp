/*
 * Tests one alert and lists of alerts: how they are read, refused, written back and worded. JSON
 * goes through AlertSpec::parse or parseList, and a result is compared with one of three forms: a
 * moment (At), minutes ahead (Before) or a place (Location). Refusals are compared by their whole
 * message, which also shows the order of the checks. Writing is tested by reading the output
 * again, and wording by giving the zone explicitly.
 */
#include "DeviceBridge/Calendar/AlertSpec.h"

#include "support/Refusal.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// For plain literals, whose length is found from the terminator. The tables that build their text
// as std::string pass pointer and size themselves.
JSONValue json(const char* text)
{
    return JSONValue::parse(QByteArrayView(text));
}

// The texts here end in Z; without a zone Qt would take them as local time and the expected moment
// would depend on the machine.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

const char* const exactlyOne = "Each alert has exactly one of \"at\", \"before_minutes\" or \"location\".";
// The limit of 40320 minutes is 28 days: 28 × 24 × 60.
const char* const wholeNumber = "\"before_minutes\" is a whole number from 0 to 40320.";
const char* const latLon = "A location alert needs \"lat\" (-90 to 90) and \"lon\" (-180 to 180).";
const char* const title = "A location alert needs a \"title\" (the place's name, up to 200 characters).";

TEST(AlertSpec, RefusesEachMalformedAlertWithItsOwnMessage)
{
    // One character over the title's limit, with a valid position, so that only the title can be
    // at fault.
    const std::string longTitle = std::string(R"({"location":{"lat":1,"lon":1,"title":")") + std::string(201, 'x') + "\"}}";
    // The three keys are counted before their values are looked at, so a null "at" beside
    // "before_minutes" already makes two. A single key with a value of the wrong type gets the
    // same message. Inside a location the position is checked before the title, which is why an
    // empty object complains about "lat" and "lon". A time of day without a zone is refused, since
    // it names no single moment.
    const struct {
        const char* name;
        std::string alert;
        const char* message;
    } cases[] = {
        { "a number", "5", "Each alert is an object: {\"at\": …}, {\"before_minutes\": …} or {\"location\": …, \"when\": …}." },
        { "an array", "[]", "Each alert is an object: {\"at\": …}, {\"before_minutes\": …} or {\"location\": …, \"when\": …}." },
        { "no key", "{}", exactlyOne },
        { "two keys", R"({"at":"2026-11-20","before_minutes":10})", exactlyOne },
        { "two keys, one null", R"({"at":null,"before_minutes":10})", exactlyOne },
        { "at of the wrong type", R"({"at":5})", exactlyOne },
        { "before as text", R"({"before_minutes":"10"})", exactlyOne },
        { "location as text", R"({"location":"Home"})", exactlyOne },
        { "at no date", R"({"at":"tomorrow"})", "\"at\" in an alert must be a date and time like 2026-11-20T18:45:00-06:00." },
        { "at without zone", R"({"at":"2026-11-20T18:45:00"})",
            "\"at\" in an alert must be a date and time like 2026-11-20T18:45:00-06:00." },
        { "before over the limit", R"({"before_minutes":40321})", wholeNumber },
        { "before negative", R"({"before_minutes":-1})", wholeNumber },
        { "before a fraction", R"({"before_minutes":10.5})", wholeNumber },
        { "location empty", R"({"location":{}})", latLon },
        { "latitude beyond 90", R"({"location":{"lat":91,"lon":0,"title":"Home"}})", latLon },
        { "longitude beyond 180", R"({"location":{"lat":0,"lon":-180.5,"title":"Home"}})", latLon },
        { "longitude as text", R"({"location":{"lat":0,"lon":"1","title":"Home"}})", latLon },
        { "title missing", R"({"location":{"lat":0,"lon":0}})", title },
        { "title only blanks", R"({"location":{"lat":0,"lon":0,"title":"  \n "}})", title },
        { "title over 200", longTitle, title },
        { "radius under 50", R"({"location":{"lat":0,"lon":0,"title":"Home","radius_m":49}})", "\"radius_m\" is 50 to 100000 metres." },
        { "radius over 100000", R"({"location":{"lat":0,"lon":0,"title":"Home","radius_m":100001}})",
            "\"radius_m\" is 50 to 100000 metres." },
        { "when in capitals", R"({"location":{"lat":0,"lon":0,"title":"Home"},"when":"Leaving"})",
            "\"when\" is \"arriving\" or \"leaving\"." },
    };
    for (const auto& c : cases) {
        const JSONValue alert = JSONValue::parse(QByteArrayView(c.alert.data(), c.alert.size()));
        EXPECT_EQ(refusal([&] { AlertSpec::parse(alert); }), invalidInput(c.message)) << c.name;
    }
}

TEST(AlertSpec, ReadsEachCase)
{
    using Location = AlertSpec::Location;
    // Each value sits on its limit: latitude -90, longitude 180 and a title of 200 characters. The
    // blanks around the title make 202, so trimming has to come before the count.
    const std::string title200 = std::string(R"({"location":{"lat":-90,"lon":180,"title":" )") + std::string(200, 'x') + " \"}}";
    // Forgiving cases. An unknown key beside the alert is ignored, 10.0 counts as a whole number,
    // and a radius given as text is treated as absent. "when" is read only beside "location":
    // inside it the word has no effect, and a value of another type means arriving.
    const struct {
        const char* name;
        std::string alert;
        AlertSpec expected;
    } cases[] = {
        { "a day alone is midnight UTC", R"({"at":"2026-11-20"})", { AlertSpec::At { utc("2026-11-20T00:00:00Z") } } },
        { "the offset decides the moment", R"({"at":"2026-11-20T18:45:00-06:00"})", { AlertSpec::At { utc("2026-11-21T00:45:00Z") } } },
        { "a fraction of a second", R"({"at":"2026-11-20T18:45:00.250Z"})",
            { AlertSpec::At { utc("2026-11-20T18:45:00.250Z") } } },
        { "no minutes", R"({"before_minutes":0})", { AlertSpec::Before { 0 } } },
        { "28 days", R"({"before_minutes":40320,"other":1})", { AlertSpec::Before { 40320 } } },
        { "a whole number written with a point", R"({"before_minutes":10.0})", { AlertSpec::Before { 10 } } },
        { "arriving by default, title trimmed", R"({"location":{"lat":41.9,"lon":-87.6,"title":"  Home\n"}})",
            { Location { "Home", 41.9, -87.6, std::nullopt, false } } },
        { "a radius of another type is no radius", R"({"location":{"lat":0,"lon":0,"title":"Home","radius_m":"100"},"when":5})",
            { Location { "Home", 0, 0, std::nullopt, false } } },
        { "leaving with a radius", R"({"location":{"lat":0,"lon":0,"title":"Work","radius_m":50,"when":"leaving"},"when":"leaving"})",
            { Location { "Work", 0, 0, 50.0, true } } },
        { "when read beside the location, not inside", R"({"location":{"lat":0,"lon":0,"title":"Work","when":"leaving"}})",
            { Location { "Work", 0, 0, std::nullopt, false } } },
        { "limits included", title200, { Location { QString(200, u'x'), -90, 180, std::nullopt, false } } },
    };
    for (const auto& c : cases) {
        const JSONValue alert = JSONValue::parse(QByteArrayView(c.alert.data(), c.alert.size()));
        EXPECT_EQ(AlertSpec::parse(alert), c.expected) << c.name;
    }
}

TEST(AlertSpec, ReadsAListWhole)
{
    // Absent and null both mean that no list was given, while an empty list stays an empty list.
    // Callers need the difference, because the calendar sentence says "no alerts" only for the
    // empty one.
    EXPECT_EQ(AlertSpec::parseList(std::nullopt), std::nullopt);
    EXPECT_EQ(AlertSpec::parseList(json("null")), std::nullopt);
    EXPECT_EQ(AlertSpec::parseList(json("[]")), QList<AlertSpec> {});

    const JSONValue one = json(R"({"before_minutes":10})");
    // Ten alerts is the most a list may hold, so ten and eleven test both sides of the limit.
    const JSONValue ten(JSONArray(10, one));
    const JSONValue eleven(JSONArray(11, one));
    EXPECT_EQ(AlertSpec::parseList(ten), QList<AlertSpec>(10, AlertSpec { AlertSpec::Before { 10 } }));
    EXPECT_EQ(refusal([&] { AlertSpec::parseList(eleven); }), invalidInput("At most 10 alerts."));

    // A single alert without its list is refused as well; it is not wrapped into a list of one.
    for (const char* notAList : { R"({"before_minutes":10})", R"("10")", "5", "true" }) {
        EXPECT_EQ(refusal([&] { AlertSpec::parseList(json(notAList)); }),
            invalidInput("\"alerts\" is a list, like [{\"before_minutes\": 10}]."))
            << notAList;
    }
    // The first failing element decides, even when a later one fails differently.
    EXPECT_EQ(refusal([&] { AlertSpec::parseList(json(R"([{"before_minutes":5},{"before_minutes":-1},{"at":5}])")); }),
        invalidInput(wholeNumber));
    // One bad element refuses the whole list, even after a good one; the alerts already read are
    // not returned.
    EXPECT_EQ(refusal([&] { AlertSpec::parseList(json(R"([{"before_minutes":5},{}])")); }), invalidInput(exactlyOne));
}

TEST(AlertSpec, WritesBackTheFormItReads)
{
    // The moment is written in UTC with its offset gone, and fractions are cut off rather than
    // rounded: 18:45:00.999 becomes 18:45:00. "when" is written even if it was left out, but
    // "radius_m" only if it was given.
    const struct {
        const char* alert;
        const char* written;
    } cases[] = {
        { R"({"at":"2026-11-20T18:45:00-06:00"})", R"({"at":"2026-11-21T00:45:00Z"})" },
        { R"({"at":"2026-11-20T18:45:00.999Z"})", R"({"at":"2026-11-20T18:45:00Z"})" },
        { R"({"before_minutes":30})", R"({"before_minutes":30})" },
        { R"({"location":{"lat":1.5,"lon":2,"title":"Home"}})", R"({"location":{"lat":1.5,"lon":2,"title":"Home"},"when":"arriving"})" },
        { R"({"location":{"lat":1,"lon":2,"title":"Gym","radius_m":75.5},"when":"leaving"})",
            R"({"location":{"lat":1,"lon":2,"radius_m":75.5,"title":"Gym"},"when":"leaving"})" },
    };
    for (const auto& c : cases) {
        const JSONValue written = AlertSpec::parse(json(c.alert)).json();
        EXPECT_EQ(written, json(c.written)) << c.alert;
        // Compares the two written forms and not the specs, because the first writing may drop a
        // fraction of a second. From then on, reading and writing must change nothing.
        EXPECT_EQ(AlertSpec::parse(written).json(), written) << c.alert;
    }
}

TEST(AlertSpec, SaysEachAlertInWordsInTheZoneGiven)
{
    const QTimeZone chicago("America/Chicago");
    const QTimeZone tokyo("Asia/Tokyo");
    ASSERT_TRUE(chicago.isValid() && tokyo.isValid()) << "the system's time zone data is missing";
    // Each an e with a combining accent: one character, two code units.
    const QString eighty = QStringLiteral("e\u0301").repeated(80);
    // The place's name is cut to 60 characters as a reader sees them. The long name has 80
    // characters in 160 code units; cutting at 60 units would leave only 30. Whole days are said
    // as days, so 1440 minutes is "1 day before", and 0 is "at the time". The zone member is a
    // reference, so both zones must outlive the table.
    const struct {
        AlertSpec alert;
        const QTimeZone& zone;
        QString words;
    } cases[] = {
        { { AlertSpec::At { utc("2026-11-21T00:45:00Z") } }, chicago, QStringLiteral("at Fri, Nov 20, 6:45 PM") },
        { { AlertSpec::At { utc("2026-11-21T00:45:00Z") } }, tokyo, QStringLiteral("at Sat, Nov 21, 9:45 AM") },
        { { AlertSpec::Before { 0 } }, chicago, QStringLiteral("at the time") },
        { { AlertSpec::Before { 10 } }, chicago, QStringLiteral("10 minutes before") },
        { { AlertSpec::Before { 1440 } }, chicago, QStringLiteral("1 day before") },
        { { AlertSpec::Location { "Home", 0, 0, std::nullopt, false } }, chicago, QStringLiteral("arriving at Home") },
        { { AlertSpec::Location { eighty, 0, 0, 100.0, true } }, chicago, QStringLiteral("leaving ") + QStringLiteral("e\u0301").repeated(60) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.alert.words(c.zone).toStdString(), c.words.toStdString());
}

} // namespace
