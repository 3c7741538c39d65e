/*
 * Checks how ConnectRequest::fromJSON reads a request and how the result is worded and written
 * back. clientName and match are required, and a missing or mistyped one throws DecodingError. The
 * remaining fields are lenient: a value of the wrong shape leaves its field empty, nullopt or
 * false and the request still reads. The helper supplies the two required fields, so a case states
 * just what differs.
 */
#include "DeviceBridge/Cloud/ConnectRequest.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

JSONValue request(std::initializer_list<std::pair<QString, JSONValue>> extra)
{
    JSONObject object { { QStringLiteral("clientName"), "Notes Agent" }, { QStringLiteral("match"), "42" } };
    // insert_or_assign lets a case replace clientName or match; a plain insert would keep the
    // default and the bad value would never be read.
    for (const auto& [key, value] : extra)
        object.insert_or_assign(key, value);
    return object;
}

} // namespace

TEST(ConnectRequest, ReadsAFullRequestAndAsksItsQuestion)
{
    const auto read = ConnectRequest::fromJSON(request({ { "scopes", JSONValue::array({ "mail", "notes" }) },
        { "from", JSONValue::object({ { "city", "Oslo" }, { "country", "NO" }, { "region", nullptr } }) },
        { "origin", "https://agent.test" }, { "expiresAt", "2025-03-01T10:00:00.250Z" }, { "directory", true } }));
    EXPECT_EQ(read.clientName, QStringLiteral("Notes Agent"));
    EXPECT_EQ(read.scopes, (QStringList { "mail", "notes" }));
    EXPECT_EQ(read.match, QStringLiteral("42"));
    // The null region and the member that is not given both read as nullopt.
    EXPECT_EQ(read.from, (ConnectRequest::From { QStringLiteral("Oslo"), std::nullopt, QStringLiteral("NO"), std::nullopt }));
    EXPECT_EQ(read.origin, QStringLiteral("https://agent.test"));
    EXPECT_EQ(read.expiresAt, QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0, 250), QTimeZone::utc()));
    EXPECT_TRUE(read.directory);
    EXPECT_EQ(read.question(), QStringLiteral("Allow Notes Agent to use your iCloud?"));
    // The round trip needs toJSON to write each field in a form that fromJSON accepts, including
    // the quarter of a second in expiresAt.
    EXPECT_EQ(ConnectRequest::fromJSON(read.toJSON()), read);
}

TEST(ConnectRequest, MatchIsATextOrAWholeNumberOfAtLeastTwoDigits)
{
    // A number is padded to two digits, so 7 becomes "07" and 1234 stays as it is. A text is taken
    // as written, so "7" is not padded.
    EXPECT_EQ(ConnectRequest::fromJSON(request({ { "match", 7 } })).match, QStringLiteral("07"));
    EXPECT_EQ(ConnectRequest::fromJSON(request({ { "match", 1234 } })).match, QStringLiteral("1234"));
    EXPECT_EQ(ConnectRequest::fromJSON(request({ { "match", "7" } })).match, QStringLiteral("7"));
    for (const JSONValue& bad : { JSONValue(7.5), JSONValue(true), JSONValue(nullptr) })
        EXPECT_THROW(ConnectRequest::fromJSON(request({ { "match", bad } })), DecodingError);
    EXPECT_THROW(ConnectRequest::fromJSON(JSONValue::object({ { "clientName", "A" } })), DecodingError);
    EXPECT_THROW(ConnectRequest::fromJSON(JSONValue::object({ { "match", "1" } })), DecodingError);
    EXPECT_THROW(ConnectRequest::fromJSON(request({ { "clientName", 3 } })), DecodingError);
}

TEST(ConnectRequest, OtherOdditiesLeaveTheirFieldEmpty)
{
    // A row spoils one optional field and request() leaves out the others, so all five can be
    // expected empty each time. One bad member spoils its whole container: the 3 in scopes also
    // loses "mail", and a numeric city loses the whole from.
    const struct {
        const char* name;
        JSONValue value;
    } cases[] = {
        { "scopes with a number", request({ { "scopes", JSONValue::array({ "mail", 3 }) } }) },
        { "scopes not a list", request({ { "scopes", "mail" } }) },
        { "from null", request({ { "from", nullptr } }) },
        { "from not an object", request({ { "from", "Oslo" } }) },
        { "from with a mistyped member", request({ { "from", JSONValue::object({ { "city", 5 } }) } }) },
        { "origin a number", request({ { "origin", 5 } }) },
        { "expiresAt a full date only", request({ { "expiresAt", "2025-03-01" } }) },
        { "expiresAt without a zone", request({ { "expiresAt", "2025-03-01T10:00:00" } }) },
        { "expiresAt a number", request({ { "expiresAt", 1740823200 } }) },
        { "expiresAt an impossible date", request({ { "expiresAt", "2025-02-30T10:00:00Z" } }) },
        { "expiresAt at hour 24", request({ { "expiresAt", "2025-03-01T24:00:00Z" } }) },
        { "expiresAt with a lower-case t", request({ { "expiresAt", "2025-03-01t10:00:00Z" } }) },
        { "directory a text", request({ { "directory", "true" } }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = ConnectRequest::fromJSON(c.value);
        EXPECT_TRUE(read.scopes.isEmpty());
        EXPECT_FALSE(read.from);
        EXPECT_FALSE(read.origin);
        EXPECT_FALSE(read.expiresAt);
        EXPECT_FALSE(read.directory);
    }
    // An empty object is a From with nothing in it, which differs from having no From at all.
    const auto empty = ConnectRequest::fromJSON(request({ { "from", JSONValue::object({}) } }));
    EXPECT_EQ(empty.from, ConnectRequest::From {});
}

TEST(ConnectRequest, ReadsInternetDateTimesWithAndWithoutFractionsAndOffsets)
{
    const QDateTime ten(QDate(2025, 3, 1), QTime(10, 0), QTimeZone::utc());
    EXPECT_EQ(ConnectRequest::fromJSON(request({ { "expiresAt", "2025-03-01T10:00:00Z" } })).expiresAt, ten);
    // 12:00 at +02:00 is 10:00 UTC. QDateTime compares instants, so the test holds whichever
    // offset the value keeps.
    EXPECT_EQ(ConnectRequest::fromJSON(request({ { "expiresAt", "2025-03-01T12:00:00+02:00" } })).expiresAt, ten);
}
