#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

using namespace tandrel;
using namespace std::literals;

namespace {

QString text(std::u16string_view utf16)
{
    return QString::fromUtf16(utf16.data(), qsizetype(utf16.size()));
}

} // namespace

TEST(JSCompatibleJSON, WritesCompactTextWithJavaScriptEscapes)
{
    const auto mixed = JSONValue::array({ text(u"a\u0001"), 1, 1.5, -0.0, true, nullptr });
    EXPECT_EQ(JSCompatibleJSON::stringify(mixed), QStringLiteral("[\"a\\u0001\",1,1.5,0,true,null]"));
    EXPECT_EQ(JSCompatibleJSON::stringify(text(u"\t\n\"\\\b\f\r\u000b\u001f")),
              QStringLiteral(R"("\t\n\"\\\b\f\r\u000b\u001f")"));
    // Slash, U+007F, U+2028 and non-ASCII letters stay as they are, written as UTF-8.
    const auto plain = text(u"\u00e9/\u007f\u2028\U0001F600");
    EXPECT_EQ(JSCompatibleJSON::stringify(plain), u'"' + plain + u'"');
    EXPECT_EQ(JSCompatibleJSON::utf8(plain), QByteArray("\"\xC3\xA9/\x7F\xE2\x80\xA8\xF0\x9F\x98\x80\""));
    // A lone surrogate has no UTF-8 form; JavaScript writes it as an escape.
    EXPECT_EQ(JSCompatibleJSON::utf8(QString(QChar(0xD800))), QByteArray(R"("\ud800")"));
    EXPECT_EQ(JSCompatibleJSON::stringify(JSONValue::array({})), QStringLiteral("[]"));
    EXPECT_EQ(JSCompatibleJSON::stringify(JSONValue::object({})), QStringLiteral("{}"));
}

TEST(JSCompatibleJSON, PutsIndexKeysFirstThenUTF16Order)
{
    const auto object = JSONValue::object({ { "b", 1 }, { "a", 2 }, { "10", 3 }, { "9", 4 } });
    EXPECT_EQ(JSCompatibleJSON::stringify(object), QStringLiteral(R"({"9":4,"10":3,"a":2,"b":1})"));
    EXPECT_EQ(JSCompatibleJSON::stringify(JSONValue::object({ { "01", 1 }, { "1", 2 } })),
              QStringLiteral(R"({"1":2,"01":1})"));
    // 2^32 - 2 is the largest index; 2^32 - 1, signs, leading zeros and the empty key are not indexes.
    const auto edges = JSONValue::object({ { "4294967295", 1 }, { "4294967294", 2 }, { "", 3 }, { "-0", 4 },
                                           { "007", 5 }, { "0", 6 }, { "1.0", 7 } });
    EXPECT_EQ(JSCompatibleJSON::stringify(edges),
              QStringLiteral(R"({"0":6,"4294967294":2,"":3,"-0":4,"007":5,"1.0":7,"4294967295":1})"));
    // Code-unit order, not code-point order: a surrogate pair sorts before U+E000.
    const auto astral = JSONValue::object({ { text(u"\ue000"), 1 }, { text(u"\U0001F600"), 2 } });
    EXPECT_EQ(JSCompatibleJSON::stringify(astral), text(u"{\"\U0001F600\":2,\"\ue000\":1}"));
}

TEST(JSCompatibleJSON, WritesNumbersAsJavaScriptDoes)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double number;
        const char* text;
    } cases[] = {
        { 0.1, "0.1" },
        { 100, "100" },
        { 1e21, "1e+21" },
        { 1e20, "100000000000000000000" },
        { 123456789012345680000.0, "123456789012345680000" },
        { 1e-6, "0.000001" },
        { 1.5e-6, "0.0000015" },
        { 1e-7, "1e-7" },
        { 1.23e-18, "1.23e-18" },
        { -5.5, "-5.5" },
        { -0.0, "0" },
        { 2.5, "2.5" },
        { 1.5e300, "1.5e+300" },
        { 5e-324, "5e-324" },
        { std::numeric_limits<double>::max(), "1.7976931348623157e+308" },
        { 9007199254740993.0, "9007199254740992" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { -1e-7, "-1e-7" },
        { std::nan(""), "null" },
        { infinity, "null" },
        { -infinity, "null" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JSCompatibleJSON::numberToString(c.number), QString::fromLatin1(c.text));
        EXPECT_EQ(JSCompatibleJSON::utf8(c.number), QByteArray(c.text));
    }
}

TEST(JSCompatibleJSON, WriteAppendsToTheCallersText)
{
    QString buffer = QStringLiteral("x=");
    JSCompatibleJSON::write(JSONValue::object({ { "k", text(u"\u00e9") } }), buffer);
    EXPECT_EQ(buffer, text(u"x={\"k\":\"\u00e9\"}"));
    QByteArray bytes = "y=";
    JSCompatibleJSON::write(JSONValue::array({ 1, 2 }), bytes);
    EXPECT_EQ(bytes, QByteArray("y=[1,2]"));
}

TEST(JSCompatibleJSON, WhatItWritesReadsBackEqual)
{
    const auto value = JSONValue::object({
        { "text", text(u"\u0000\u001f\"\\\u2028\U0001F600"sv) },
        { "numbers", JSONValue::array({ 5e-324, -1.7976931348623157e308, 1e21, 1e-7, 0.1 }) },
        { "nested", JSONValue::object({ { "1", JSONValue::array({}) }, { "", nullptr } }) },
    });
    EXPECT_EQ(JSONValue::parse(QByteArrayView(JSCompatibleJSON::utf8(value))), value);
}
