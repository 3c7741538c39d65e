/*
 * Pins down how JSONValue behaves from the outside: strict parsing of bytes and QString, typed
 * readers, equality, copying, and conversion to and from QVariant. Expected trees are built with
 * JSONValue::object and JSONValue::array and compared with parse results, so the later checks lean
 * on the equality rules tested near the top. Refused text surfaces as a DecodingError, whose
 * message can name the byte where reading failed. The tests share no state and may run in any
 * order.
 */
#include "DeviceBridge/Model/JSONValue.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

using namespace tandrel;

TEST(JSONValue, ReadersAnswerOnlyTheirOwnCase)
{
    const JSONValue five = QStringLiteral("5");
    // A reader asked for another case gives an empty optional instead of converting: the text "5"
    // has no double, the number 1 is no boolean, and an array has no member named "0".
    EXPECT_FALSE(five.doubleValue());
    EXPECT_EQ(five.stringValue(), QStringLiteral("5"));
    EXPECT_FALSE(JSONValue(1).boolValue());
    EXPECT_FALSE(JSONValue::array({ 1, 2 })[QStringLiteral("0")]);
}

TEST(JSONValue, LaterPairWinsAndEqualityIgnoresInsertionOrder)
{
    const auto repeated = JSONValue::object({ { "k", 1 }, { "k", 2 } });
    EXPECT_EQ(repeated, JSONValue::object({ { "k", 2 } }));
    EXPECT_EQ(JSONValue::object({ { "a", 1 }, { "b", 2 } }), JSONValue::object({ { "b", 2 }, { "a", 1 } }));
    EXPECT_NE(JSONValue::array({ 1, 2 }), JSONValue::array({ 2, 1 }));
    // Equality cannot tell the two zeros apart, so a test that cares about the sign has to ask
    // std::signbit.
    EXPECT_EQ(JSONValue(0.0), JSONValue(-0.0));
    const JSONValue nan = std::numeric_limits<double>::quiet_NaN();
    // NaN differs from itself, as with a plain double, so a value holding one cannot be checked by
    // comparing it with its own copy.
    EXPECT_FALSE(nan == nan);
}

TEST(JSONValue, ParsesEachCaseWithoutConversion)
{
    EXPECT_EQ(JSONValue::parse(QByteArrayView("1")).type(), JSONValue::Type::Number);
    EXPECT_EQ(JSONValue::parse(QByteArrayView("true")), JSONValue(true));
    EXPECT_EQ(JSONValue::parse(QByteArrayView("[]")), JSONValue(JSONArray {}));
    EXPECT_EQ(JSONValue::parse(QByteArrayView("{}")), JSONValue(JSONObject {}));
    EXPECT_TRUE(JSONValue::parse(QByteArrayView(" null ")).isNull());
    const auto nested = JSONValue::parse(QByteArrayView(
        R"({"a":[1,-2.5e3,"x\u00e9\ud83d\ude00\n\"\/"],"b":{"c":false},"a2":0.5,"k":1,"k":2})"));
    EXPECT_EQ(nested,
              JSONValue::object({
                  { "a", JSONValue::array({ 1, -2500.0, QString::fromUtf16(u"x\u00e9\U0001F600\n\"/") }) },
                  { "b", JSONValue::object({ { "c", false } }) },
                  { "a2", 0.5 },
                  { "k", 2 },
              }));
    // UTF-8 text in strings is decoded, and a QString is read as its UTF-8.
    EXPECT_EQ(JSONValue::parse(QString::fromUtf16(u"\"\u00df\u20ac\U0001F600\"")),
              JSONValue(QString::fromUtf16(u"\u00df\u20ac\U0001F600")));
    // The escape yields one real NUL character. The size is checked because a string whose length
    // was found by looking for a terminator would come out empty.
    EXPECT_EQ(JSONValue::parse(QByteArrayView("\"\\u0000\"")).string()->size(), 1);
}

TEST(JSONValue, NumbersReadAsJavaScriptReadsThem)
{
    EXPECT_EQ(JSONValue::parse(QByteArrayView("-0")).doubleValue(), -0.0);
    // The comparison above would also accept +0.0, so this line is what proves that the minus sign
    // survives.
    EXPECT_TRUE(std::signbit(*JSONValue::parse(QByteArrayView("-0")).doubleValue()));
    // 2^53 + 1 lies exactly between two doubles, 9007199254740992 and 9007199254740994; the tie
    // goes to the one with the even significand, the lower.
    EXPECT_EQ(JSONValue::parse(QByteArrayView("9007199254740993")).doubleValue(), 9007199254740992.0);
    EXPECT_EQ(JSONValue::parse(QByteArrayView("1.7976931348623157e308")).doubleValue(),
              std::numeric_limits<double>::max());
    EXPECT_EQ(JSONValue::parse(QByteArrayView("5e-324")).doubleValue(), std::numeric_limits<double>::denorm_min());
    // Below the smallest double rounds to zero, as in JavaScript; it is not beyond the range.
    EXPECT_EQ(JSONValue::parse(QByteArrayView("1e-400")).doubleValue(), 0.0);
    // A zero significand stays zero whatever the exponent, so a large exponent alone is no reason
    // to refuse a number. The refusal table below has the opposite case, where 1 is followed by an
    // exponent too big even for a 64-bit integer.
    EXPECT_EQ(JSONValue::parse(QByteArrayView("0.0000e99999")).doubleValue(), 0.0);
    EXPECT_EQ(JSONValue::parse(QByteArrayView("1E+2")).doubleValue(), 100.0);
}

TEST(JSONValue, RefusesWhatIsNotStrictJSON)
{
    // The text is a QByteArray and not a C string so that a row can hold a NUL: the row made with
    // an explicit length of 2 keeps both bytes. In the UTF-8 rows, C0 AF and E0 80 AF are longer
    // spellings of "/", ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000,
    // one past the last code point.
    const struct {
        const char* name;
        QByteArray text;
    } cases[] = {
        { "empty", "" },
        { "blank", "  " },
        { "trailing data", "{} x" },
        { "two values", "1 2" },
        { "trailing comma in array", "[1,]" },
        { "trailing comma in object", "{\"a\":1,}" },
        { "single quotes", "'a'" },
        { "unquoted key", "{a:1}" },
        { "comment", "[1/*x*/]" },
        { "leading zero", "01" },
        { "plus sign", "+1" },
        { "bare fraction", ".5" },
        { "fraction without digits", "1." },
        { "exponent without digits", "1e" },
        { "hexadecimal", "0x10" },
        { "NaN", "NaN" },
        { "Infinity", "-Infinity" },
        { "beyond the double range", "1e309" },
        { "negative beyond the range", "-1.8e308" },
        { "huge exponent", "1e99999999999999999999" },
        { "unterminated string", "\"abc" },
        { "escape at the end", "\"ab\\" },
        { "raw control character", "\"a\tb\"" },
        { "raw line feed", "\"a\nb\"" },
        { "unknown escape", "\"\\x\"" },
        { "short unicode escape", "\"\\u12\"" },
        { "lone high surrogate", "\"\\ud800\"" },
        { "high surrogate then text", "\"\\ud800x\"" },
        { "two high surrogates", "\"\\ud800\\ud800\"" },
        { "lone low surrogate", "\"\\udc00\"" },
        { "overlong slash", "\"\xC0\xAF\"" },
        { "overlong three bytes", "\"\xE0\x80\xAF\"" },
        { "encoded surrogate", "\"\xED\xA0\x80\"" },
        { "beyond U+10FFFF", "\"\xF4\x90\x80\x80\"" },
        { "lone continuation", "\"\x80\"" },
        { "truncated sequence", "\"\xE2\x82\"" },
        { "invalid byte", "\"\xFF\"" },
        { "byte order mark", "\xEF\xBB\xBF{}" },
        { "truncated literal", "tru" },
        { "capitalised literal", "True" },
        { "missing colon", "{\"a\" 1}" },
        { "missing value", "{\"a\":}" },
        { "unclosed array", "[1" },
        { "unclosed object", "{\"a\":1" },
        { "nul byte after value", QByteArray("1\0", 2) },
        { "nesting beyond the limit", QByteArray(JSONValue::maxDepth + 1, '[') + QByteArray(JSONValue::maxDepth + 1, ']') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(JSONValue::parse(QByteArrayView(c.text)), DecodingError);
    }
}

TEST(JSONValue, ReadsNestingUpToTheLimitAndLargeFrames)
{
    const int depth = JSONValue::maxDepth;
    // The limit is inclusive: maxDepth nested arrays are read, while one level more is refused in
    // the table above.
    const auto nested = JSONValue::parse(QByteArrayView(QByteArray(depth, '[') + QByteArray(depth, ']')));
    EXPECT_TRUE(nested.isArray());
    // A deep object nest whose unclosed end is cut off fails without running away.
    EXPECT_THROW(JSONValue::parse(QByteArrayView(QByteArray(1 << 20, '['))), DecodingError);

    QByteArray frame = R"({"type":"result","result":{"text":")";
    // 4 << 20 is 4,194,304 ASCII bytes. Each becomes one UTF-16 unit, so the decoded string must
    // have exactly that size.
    frame += QByteArray(4 << 20, 'x');
    frame += R"("}})";
    const auto big = JSONValue::parse(QByteArrayView(frame));
    EXPECT_EQ((*big.find("result")->find("text")).string()->size(), 4 << 20);
}

// Bytes given up to the reader, which hands back what it has read in blocks, read as the same bytes
// lent to it wherever a block ends (inside a character or an escape); bytes that are not its alone
// (shared with another array, or raw data) are left as they were.
TEST(JSONValue, BytesGivenUpReadAsLentOnesAndOthersAreLeftAlone)
{
    QByteArray mixed;
    // One round of these pieces is 30 bytes: characters of one to four bytes, then escapes of 2, 6
    // and 12. Since 30 does not divide a power of two, boundaries at such block sizes keep falling
    // at different places in the round. Whole pieces are appended, so the text itself never ends
    // inside a character.
    const QByteArray pieces[] = { "a", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\\n", "\\u00e9", "\\ud83d\\ude00" };
    for (size_t i = 0; mixed.size() < (3 << 20); ++i)
        mixed += pieces[i % std::size(pieces)];
    const QByteArray texts[] = {
        "[\"" + QByteArray(3 << 20, 'x') + "\",1]",
        "{\"t\":\"" + mixed + "\"}",
        "\"" + QByteArray(5 << 19, 'x') + "\xff\"", // fails with the same offset
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.size());
        // Built from pointer and size to force a separate buffer. A plain copy would share its
        // bytes with text, and the comparison at the end of the loop could not notice a change
        // made in place.
        const QByteArray original(text.constData(), text.size());
        // Stays empty when the text is refused, and so records which outcome the three ways of
        // giving must repeat.
        std::optional<JSONValue> lent;
        try {
            lent = JSONValue::parse(QByteArrayView(text));
        } catch (const DecodingError&) {
        }
        // The first result owns its buffer alone, the second shares it with text, and the third
        // merely points at the bytes of text. Only the first may be used up while reading.
        const std::function<QByteArray()> givings[] = {
            [&] { return QByteArray(text.constData(), text.size()); }, // its own buffer
            [&] { return text; },
            [&] { return QByteArray::fromRawData(text.constData(), text.size()); },
        };
        for (const auto& give : givings) {
            try {
                // The result of give() has to go in directly as a temporary; a named variable
                // would be an lvalue and no longer given up.
                const JSONValue value = JSONValue::parse(give());
                EXPECT_TRUE(lent && value == *lent);
            } catch (const DecodingError& error) {
                EXPECT_FALSE(lent);
                // Byte 0 is the opening quote and 2,621,440 letters follow, so the bad byte is at
                // offset 2,621,441, counted from zero.
                EXPECT_EQ(error.message(), QStringLiteral("The data is not valid JSON: invalid UTF-8 at byte %1.").arg((5 << 19) + 1));
            }
        }
        EXPECT_EQ(text, original);
    }
}

TEST(JSONValue, ErrorsSayWhereTheTextWentWrong)
{
    try {
        JSONValue::parse(QByteArrayView("[1, tru]"));
        // Reached only if nothing was thrown; without it, accepted text would pass the test
        // silently.
        FAIL();
    } catch (const DecodingError& error) {
        // The offset names where the literal starts, not where it stops matching: "[", "1", ","
        // and the space take bytes 0 to 3, and "t" is byte 4.
        EXPECT_EQ(error.message(), QStringLiteral("The data is not valid JSON: unknown literal at byte 4."));
    }
}

TEST(JSONValue, ChangingACopyLeavesTheOriginalAlone)
{
    const JSONValue original = JSONValue::object({ { "list", JSONValue::array({ 1 }) } });
    JSONValue copy = original;
    copy.object()->insert_or_assign("added", true);
    // This writes through the pointers into the nested list, showing that a copy is independent
    // below its top level too.
    copy.object()->at("list").array()->push_back(2);
    EXPECT_EQ(original, JSONValue::object({ { "list", JSONValue::array({ 1 }) } }));
    EXPECT_EQ(copy, JSONValue::object({ { "list", JSONValue::array({ 1, 2 }) }, { "added", true } }));
}

TEST(JSONValue, ConvertsToAndFromPlainValues)
{
    const auto value = JSONValue::object({ { "list", JSONValue::array({ 1.5, "x", true, nullptr }) },
                                           { "map", JSONValue::object({ { "k", 2 } }) } });
    EXPECT_EQ(JSONValue::fromVariant(value.toVariant()), value);
    EXPECT_EQ(JSONValue::fromVariant(QVariant(qint64(7))), JSONValue(7));
    EXPECT_EQ(JSONValue::fromVariant(QStringList { "a" }), JSONValue::array({ "a" }));
    // An invalid QVariant becomes a JSON null, which is a value. The std::nullopt below means
    // something else: the input has no JSON form.
    EXPECT_EQ(JSONValue::fromVariant(QVariant()), JSONValue(nullptr));
    EXPECT_EQ(JSONValue::fromVariant(QVariant(std::nan(""))), std::nullopt);
    // One element that cannot be converted fails the whole list; it is neither skipped nor
    // replaced by null.
    EXPECT_EQ(JSONValue::fromVariant(QVariantList { 1, QByteArray("bytes") }), std::nullopt);
}
