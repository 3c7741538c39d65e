#include "DeviceBridge/Model/JSONRecord.h"

#include "DeviceBridge/Model/ErrorCode.h"
#include "DeviceBridge/Model/Job.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

QString failureOf(const std::function<void()>& decode)
{
    try {
        decode();
    } catch (const DecodingError& error) {
        return error.message();
    }
    return QStringLiteral("(decoded)");
}

JSONValue parse(const char* text)
{
    return JSONValue::parse(QByteArrayView(text));
}

} // namespace

TEST(JSONRecord, NullUnderAnOptionalKeyIsAbsentButNotUnderARequiredOne)
{
    const auto value = parse(R"({"a":null,"b":"x","n":3})");
    const JSONRecord record(value);
    EXPECT_EQ(record.optional<QString>("a"), std::nullopt);
    EXPECT_EQ(record.optional<QString>("missing"), std::nullopt);
    EXPECT_EQ(record.optional<QString>("b"), QStringLiteral("x"));
    EXPECT_EQ(failureOf([&] { record.required<QString>("a"); }), QStringLiteral("a: Expected a string but found null."));
    // A present value of the wrong type fails even under an optional key.
    EXPECT_EQ(failureOf([&] { record.optional<QString>("n"); }),
              QStringLiteral("n: Expected a string but found a number."));
    EXPECT_EQ(failureOf([&] { record.required<bool>("missing"); }), QStringLiteral("The key \"missing\" is missing."));
    EXPECT_EQ(failureOf([] {
                  const auto array = parse("[]");
                  JSONRecord { array };
              }), QStringLiteral("Expected an object but found an array."));
}

TEST(JSONRecord, WholeNumbersMustBeExactAndInRange)
{
    const struct {
        const char* json;
        std::optional<qint64> value;
    } cases[] = {
        { "7", 7 },
        { "7.0", 7 },
        { "-9223372036854775808", std::numeric_limits<qint64>::min() },
        { "9223372036854775808", std::nullopt },
        { "1e300", std::nullopt },
        { "2.5", std::nullopt },
        { "\"7\"", std::nullopt },
        { "true", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto value = parse(c.json);
        if (c.value)
            EXPECT_EQ(decodeJSON<qint64>(value), *c.value);
        else
            EXPECT_THROW(decodeJSON<qint64>(value), DecodingError);
    }
    EXPECT_THROW(decodeJSON<int>(parse("4294967296")), DecodingError);
    EXPECT_EQ(decodeJSON<int>(parse("-2147483648")), std::numeric_limits<int>::min());
}

TEST(JSONRecord, ErrorsNameThePathToTheFailingValue)
{
    EXPECT_EQ(failureOf([] { decodeJSON<ErrorCode>(parse(R"("Failed")")); }),
              QStringLiteral("\"Failed\" is not one of the known values."));
    EXPECT_EQ(failureOf([] {
                  Job::fromJSON(parse(R"({"id":"j","kind":"k","args":{},"needsConfirm":false,"expiresAt":1,
                                          "approval":{"decision":"maybe","deviceId":"d","at":1}})"));
              }),
              QStringLiteral("approval.decision: \"maybe\" is not one of the known values."));
    EXPECT_EQ(failureOf([] {
                  Job::fromJSON(parse(R"({"id":"j","kind":"k","args":{},"needsConfirm":false,"expiresAt":1,
                                          "held":["a",2]})"));
              }),
              QStringLiteral("held[1]: Expected a string but found a number."));
    EXPECT_EQ(failureOf([] { decodeJSON<QList<QStringList>>(parse(R"([["a"],[null]])")); }),
              QStringLiteral("[1][0]: Expected a string but found null."));
}

TEST(JSONRecord, EncodesListsEnumerationsAndRecords)
{
    EXPECT_EQ(encodeJSON(QStringList { "a", "b" }), JSONValue::array({ "a", "b" }));
    EXPECT_EQ(encodeJSON(ErrorCode::invalidInput), JSONValue("invalid_input"));
    JSONObject object;
    insertIfPresent(object, "absent", std::optional<bool>());
    insertIfPresent(object, "present", std::optional<QList<ErrorCode>>({ ErrorCode::denied }));
    EXPECT_EQ(JSONValue(object), JSONValue::object({ { "present", JSONValue::array({ "denied" }) } }));
}
