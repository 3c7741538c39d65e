#include "DeviceBridge/Model/Args.h"

#include "DeviceBridge/Model/ExecutorError.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

Args args(const char* json)
{
    return Args(*JSONValue::parse(QByteArrayView(json)).object());
}

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

} // namespace

TEST(Args, ReadsOnlyValuesOfTheirOwnType)
{
    const auto a = args(R"({"s":"","n":42,"t":"42","b":true,"one":1,"x":null,"list":["a",1,null,"b",{}],
                            "f":7.0,"h":2.5,"m":-0.5,"neg":-3.9,"big":1e300})");
    EXPECT_EQ(a.string("s"), QString(""));
    EXPECT_EQ(a.string("n"), std::nullopt);
    EXPECT_EQ(a.integer("t"), std::nullopt);
    EXPECT_EQ(a.boolean("one"), std::nullopt);
    EXPECT_EQ(a.boolean("b"), true);
    EXPECT_EQ(a.string("x"), std::nullopt);
    EXPECT_EQ(a.number("h"), 2.5);
    EXPECT_EQ(a.integer("f"), 7);
    EXPECT_EQ(a.integer("h"), 2);
    EXPECT_EQ(a.integer("m"), 0);
    EXPECT_EQ(a.integer("neg"), -3);
    EXPECT_EQ(a.integer("big"), std::nullopt);
    EXPECT_EQ(a.strings("list"), (QStringList { "a", "b" }));
    EXPECT_EQ(a.strings("t"), QStringList());
    EXPECT_EQ(a.string("S"), std::nullopt);
}

TEST(Args, NeedAsksForANonEmptyString)
{
    const auto a = args(R"({"title":"","blank":" ","n":3})");
    EXPECT_EQ(a.need("blank"), QStringLiteral(" "));
    for (const char* key : { "title", "n", "missing" }) {
        SCOPED_TRACE(key);
        try {
            a.need(key);
            ADD_FAILURE() << "no error";
        } catch (const ExecutorError& error) {
            EXPECT_EQ(error.code(), ErrorCode::invalidInput);
            EXPECT_EQ(error.message(), QStringLiteral("\"%1\" is required.").arg(key));
        }
    }
}

TEST(Args, ReadsTheThreeISO8601FormsStrictly)
{
    const struct {
        const char* text;
        std::optional<QDateTime> date;
    } cases[] = {
        { "2024-05-01", utc(2024, 5, 1) },
        { "2024-05-01T09:30:00Z", utc(2024, 5, 1, 9, 30) },
        { "2024-05-01T09:30:00.5Z", utc(2024, 5, 1, 9, 30, 0, 500) },
        { "2024-05-01T09:30:00.250Z", utc(2024, 5, 1, 9, 30, 0, 250) },
        { "2024-05-01T09:30:00.123456Z", utc(2024, 5, 1, 9, 30, 0, 123) },
        { "2024-05-01T09:30:00+02:00", utc(2024, 5, 1, 7, 30) },
        { "2024-05-01T00:30:00-01:30", utc(2024, 5, 1, 2, 0) },
        { "2024-02-29", utc(2024, 2, 29) },
        { "2024-05-01T09:30:00", std::nullopt },
        { "2024-05-01 09:30", std::nullopt },
        { "2024-05-01T09:30Z", std::nullopt },
        { "2024-05-01T09:30:00.Z", std::nullopt },
        { "2024-05-01T09:30:00+0200", std::nullopt },
        { "2024-05-01T09:30:00+02", std::nullopt },
        { "2024-05-01T24:00:00Z", std::nullopt },
        { "2024-05-01T09:60:00Z", std::nullopt },
        { "2023-02-29", std::nullopt },
        { "2024-13-01", std::nullopt },
        { "2024-5-1", std::nullopt },
        { "01/05/2024", std::nullopt },
        { "2024-05-01Z", std::nullopt },
        { "2024-05-01T09:30:00Z ", std::nullopt },
        { "", std::nullopt },
        { "9999-12-31T23:59:59Z", utc(9999, 12, 31, 23, 59, 59) },
        { "0001-01-01T00:00:00Z", utc(1, 1, 1) },
        { "9999-12-31T23:00:00-06:00", std::nullopt },
        { "0001-01-01T00:30:00+01:00", std::nullopt },
        { "0000-06-01", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Args::parseDate(QString::fromLatin1(c.text)), c.date);
    }
    const auto a = args(R"({"d":"2024-05-01","seconds":1714521600,"ms":1714521600000})");
    EXPECT_EQ(a.date("d"), utc(2024, 5, 1));
    EXPECT_EQ(a.date("seconds"), std::nullopt);
    EXPECT_EQ(a.date("ms"), std::nullopt);
}

TEST(Args, WritesDatesInWholeUTCSeconds)
{
    EXPECT_TRUE(Args::iso(std::nullopt).isNull());
    EXPECT_EQ(Args::iso(utc(2024, 5, 1, 9, 30, 0, 999)), JSONValue("2024-05-01T09:30:00Z"));
    const QDateTime berlin(QDate(2024, 5, 1), QTime(11, 30), QTimeZone(7200));
    EXPECT_EQ(Args::iso(berlin), JSONValue("2024-05-01T09:30:00Z"));

    const struct {
        QDateTime date;
        const char* text;
    } years[] = {
        { utc(1, 1, 1), "0001-01-01T00:00:00Z" },
        { utc(999, 12, 31, 23, 59, 59, 999), "0999-12-31T23:59:59Z" },
        { utc(9999, 12, 31, 23, 59, 59), "9999-12-31T23:59:59Z" },
        { QDateTime(QDate(10000, 1, 1), QTime(1, 0), QTimeZone(7200)), "9999-12-31T23:00:00Z" },
        { utc(10000, 1, 1), "10000-01-01T00:00:00Z" },
        { utc(-1, 12, 31, 23, 59, 59), "-0001-12-31T23:59:59Z" },
        { utc(-12345, 3, 4), "-12345-03-04T00:00:00Z" },
    };
    for (const auto& c : years)
        EXPECT_EQ(Args::iso(c.date), JSONValue(c.text)) << c.text;
}
