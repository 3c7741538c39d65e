/*
 * Checks that a Job is decoded completely or refused with a DecodingError, that it writes back
 * only the optional fields it has, and that its expiry becomes a valid date or an invalid one,
 * never a wrapped number. The wire texts of error codes and job kinds are held fixed here as well.
 * Two helpers add fields to one valid base object, so a test shows just what differs.
 */
#include "DeviceBridge/Model/Job.h"

#include "DeviceBridge/Model/ErrorCode.h"
#include "DeviceBridge/Model/ExecutorError.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

JSONValue parse(const QByteArray& text)
{
    return JSONValue::parse(QByteArrayView(text));
}

// The five required fields without the surrounding braces, so that more fields can be added before
// the object is closed.
const QByteArray base = R"("id":"j1","kind":"shortcut.run","args":{"name":"x"},"needsConfirm":true,"expiresAt":1700000000000)";

// The extra text goes straight after the base, so it must bring its own leading comma.
Job decodeWith(const char* extra)
{
    return Job::fromJSON(parse("{" + base + extra + "}"));
}

} // namespace

TEST(Job, DecodesRequiredAndOptionalFields)
{
    const Job job = decodeWith(R"(,"approval":{"decision":"declined","deviceId":"d","at":5},"autonomous":true,
                                 "quiet":false,"held":["x"],"unknown":{"ignored":1})");
    EXPECT_EQ(job.id, QStringLiteral("j1"));
    EXPECT_EQ(job.kind, JobKind::shortcutRun);
    EXPECT_EQ(job.args, (JSONObject { { "name", "x" } }));
    EXPECT_TRUE(job.needsConfirm);
    EXPECT_EQ(job.expiresAt, 1700000000000.0);
    EXPECT_EQ(job.approval, (Approval { Approval::Decision::declined, "d", 5 }));
    EXPECT_EQ(job.autonomous, true);
    EXPECT_EQ(job.quiet, false);
    EXPECT_TRUE(job.isHeld());
    // expiresAt counts milliseconds since 1970: 1700000000000 is 1,700,000,000 seconds, and the
    // trailing Z shows that the date is in UTC.
    EXPECT_EQ(job.expiryDate().toString(Qt::ISODate), QStringLiteral("2023-11-14T22:13:20Z"));
    EXPECT_EQ(Job::fromJSON(job.toJSON()), job);

    // For an optional field, null reads the same as a missing key.
    const Job plain = decodeWith(R"(,"held":null,"approval":null)");
    EXPECT_FALSE(plain.held);
    EXPECT_FALSE(plain.approval);
    EXPECT_FALSE(plain.isHeld());
    // An empty list is present but holds nothing back; isHeld needs at least one entry.
    EXPECT_FALSE(decodeWith(R"(,"held":[])").isHeld());
    // Absent optionals are left out when written.
    EXPECT_EQ(plain.toJSON().object()->size(), 5u);
}

TEST(Job, MalformedJobsFailAsAWhole)
{
    // Required fields get no defaults and no conversion: the text "true" and the number 1 are both
    // refused for needsConfirm. A bad optional field is not dropped either, so a single number
    // inside held fails the whole job.
    const struct {
        const char* name;
        QByteArray json;
    } cases[] = {
        { "no needsConfirm", R"({"id":"j","kind":"k","args":{},"expiresAt":1})" },
        { "null id", R"({"id":null,"kind":"k","args":{},"needsConfirm":true,"expiresAt":1})" },
        { "number id", R"({"id":1,"kind":"k","args":{},"needsConfirm":true,"expiresAt":1})" },
        { "object kind", R"({"id":"j","kind":{},"args":{},"needsConfirm":true,"expiresAt":1})" },
        { "array args", R"({"id":"j","kind":"k","args":[],"needsConfirm":true,"expiresAt":1})" },
        { "text needsConfirm", R"({"id":"j","kind":"k","args":{},"needsConfirm":"true","expiresAt":1})" },
        { "number needsConfirm", R"({"id":"j","kind":"k","args":{},"needsConfirm":1,"expiresAt":1})" },
        { "text expiresAt", R"({"id":"j","kind":"k","args":{},"needsConfirm":true,"expiresAt":"1"})" },
        { "unknown decision", "{" + base + R"(,"approval":{"decision":"Approved","deviceId":"d","at":1}})" },
        { "approval without deviceId", "{" + base + R"(,"approval":{"decision":"approved","at":1}})" },
        { "number in held", "{" + base + R"(,"held":[1]})" },
        { "text quiet", "{" + base + R"(,"quiet":"no"})" },
        { "not an object", R"(["j1"])" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Job::fromJSON(parse(c.json)), DecodingError);
    }
}

TEST(Job, ExpiryDateNeverOverflows)
{
    Job job;
    // Neither 1e300 nor NaN fits a 64-bit millisecond count, and casting such a double to an
    // integer is undefined in C++. The date has to come back invalid instead.
    job.expiresAt = 1e300;
    EXPECT_FALSE(job.expiryDate().isValid());
    job.expiresAt = std::nan("");
    EXPECT_FALSE(job.expiryDate().isValid());
}

TEST(Job, ErrorCodesAndKindsKeepTheirWireTexts)
{
    const char* texts[] = { "blocked", "permission_needed", "unsupported", "not_allowed", "not_found",
                            "denied", "cancelled", "timeout", "invalid_input", "failed" };
    // Must stop the test on a mismatch, because the loop indexes texts by the size of
    // allErrorCodes. The texts also have to stand in the same order as that list.
    ASSERT_EQ(std::size(texts), allErrorCodes.size());
    for (std::size_t i = 0; i < allErrorCodes.size(); ++i) {
        EXPECT_EQ(toWire(allErrorCodes[i]), QString::fromLatin1(texts[i]));
        EXPECT_EQ(fromWire<ErrorCode>(QString::fromLatin1(texts[i])), allErrorCodes[i]);
    }
    EXPECT_EQ(fromWire<ErrorCode>(u"Failed"), std::nullopt);
    // A kind wraps whatever text it is given, even an empty one, so a kind outside the v1 list
    // still decodes.
    EXPECT_EQ(JobKind::fromJSON(JSONValue("")), JobKind(""));
    EXPECT_EQ(JobKind::homeTV.toJSON(), JSONValue("home.tv"));
    // An assertion rather than an expectation, since back() on an empty list would be undefined.
    ASSERT_EQ(JobKind::v1.size(), 5u);
    EXPECT_EQ(JobKind::v1.back(), JobKind("shortcut.run"));
    const ExecutorError error(QStringLiteral("No such note."), ErrorCode::notFound);
    EXPECT_STREQ(error.what(), "No such note.");
}
