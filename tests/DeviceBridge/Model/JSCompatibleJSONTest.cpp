#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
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

namespace {

// Builds random values together with a description of each that Node turns back into the very
// same value without any JSON text of ours: numbers as their bits, strings as UTF-16 code units.
class Corpus {
public:
    JSONValue number(double x)
    {
        const auto bits = std::bit_cast<std::uint64_t>(x);
        m_description = JSONValue::array({ "n", double(bits >> 32), double(bits & 0xFFFFFFFFu) });
        return x;
    }
    JSONValue string(const QString& text)
    {
        m_description = JSONValue::array({ "s", units(text) });
        return text;
    }
    // The value and its description, for a value made of numbers, strings, literals and containers.
    std::pair<JSONValue, JSONValue> describe(const JSONValue& value)
    {
        switch (value.type()) {
        case JSONValue::Type::Number:
            return { number(*value.doubleValue()), m_description };
        case JSONValue::Type::String:
            return { string(*value.string()), m_description };
        case JSONValue::Type::Bool:
            return { value, JSONValue::array({ "b", value }) };
        case JSONValue::Type::Null:
            return { value, JSONValue::array({ "z" }) };
        case JSONValue::Type::Array: {
            JSONArray elements;
            for (const auto& element : *value.array())
                elements.push_back(describe(element).second);
            return { value, JSONValue::array({ "a", elements }) };
        }
        case JSONValue::Type::Object: {
            JSONArray members;
            for (const auto& [key, member] : *value.object())
                members.push_back(JSONValue::array({ units(key), describe(member).second }));
            return { value, JSONValue::array({ "o", members }) };
        }
        }
        return {};
    }

private:
    static JSONValue units(const QString& text)
    {
        JSONArray codes;
        for (const QChar c : text)
            codes.push_back(c.unicode());
        return codes;
    }

    JSONValue m_description;
};

const char* const nodeScript = R"(
const build = (d) => {
  switch (d[0]) {
    case 'n': { const v = new DataView(new ArrayBuffer(8)); v.setUint32(0, d[1]); v.setUint32(4, d[2]); return v.getFloat64(0); }
    case 's': return String.fromCharCode(...d[1]);
    case 'b': return d[1];
    case 'z': return null;
    case 'a': return d[1].map(build);
    case 'o': {
      const members = d[1].map(([k, v]) => [String.fromCharCode(...k), build(v)]);
      const keys = members.map(([k]) => k).sort();
      const lookup = new Map(members);
      const o = {};
      for (const k of keys) o[k] = lookup.get(k);
      return o;
    }
  }
};
let input = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (c) => { input += c; });
process.stdin.on('end', () => {
  const lines = JSON.parse(input).map((d) => JSON.stringify(build(d)));
  process.stdout.write(lines.join('\n') + '\n');
});
)";

std::vector<JSONValue> generatedValues()
{
    std::mt19937_64 random(20240501);
    std::vector<JSONValue> values;
    // Doubles from random bit patterns, which cover NaN, infinities, subnormals and huge exponents.
    for (int i = 0; i < 2000; ++i)
        values.push_back(std::bit_cast<double>(random()));
    // Decimal-looking numbers and the boundaries of each number form.
    std::uniform_int_distribution<int> digits(0, 999999), exponent(-30, 30);
    for (int i = 0; i < 1000; ++i)
        values.push_back(digits(random) * std::pow(10.0, exponent(random)));
    for (const double x : { 5e-324, 2.2250738585072014e-308, 2.225073858507201e-308, 1.7976931348623157e308,
                            1e21, 999999999999999900000.0, 1e21 * (1 + 1e-16), 1e-6, 9.999999999999999e-7, 1e-7,
                            0.0, -0.0, 9007199254740992.0, 9007199254740993.0, 9007199254740991.0,
                            -9007199254740992.0, 18014398509481984.0, 0.1, 0.2, 0.30000000000000004,
                            123e-20, 1.5, 100.0, 4294967295.0 })
        values.push_back(x);
    for (int k = -330; k <= 310; ++k) {
        values.push_back(std::pow(10.0, k));
        values.push_back(-std::pow(10.0, k) * 1.25);
    }
    for (int k = -20; k <= 20; ++k)
        values.push_back(9007199254740992.0 + k);
    // Strings: every control character, the characters JavaScript leaves alone, astral characters.
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c) {
        values.push_back(QString(QChar(c)));
        controls += QChar(c);
    }
    values.push_back(controls);
    for (const char16_t* text : { u"/", u"\u007f", u"\u2028\u2029", u"\"\\", u"\U0001F600", u"\U0010FFFF", u"\ue000\uffff",
                                  u"caf\u00e9 \u4e2d\u6587", u"" })
        values.push_back(QString::fromUtf16(text));
    values.push_back(QString(QChar(0xD800)));
    values.push_back(QString(QChar(0xDFFF)) + u'x');
    const char16_t alphabet[] = { u'a', u'"', u'\\', u'/', 0x01, 0x1F, 0x7F, 0xE9, 0x2028, 0xE000, 0xFFFD, 0xD83D, 0xDE00 };
    std::uniform_int_distribution<int> pick(0, int(std::size(alphabet)) - 1), length(0, 12);
    for (int i = 0; i < 300; ++i) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text += QChar(alphabet[pick(random)]);
        values.push_back(text);
    }
    // Objects whose keys test index order and UTF-16 order.
    const QString keys[] = { "0", "01", "1", "9", "10", "4294967294", "4294967295", "", "-0", "1.0", "a", "B",
                             QString(QChar(0xE000)), QString::fromUtf16(u"\U0001F600"), QString::fromUtf16(u"\u00e9") };
    std::uniform_int_distribution<int> key(0, int(std::size(keys)) - 1), count(0, 8);
    for (int i = 0; i < 300; ++i) {
        JSONObject object;
        for (int n = count(random); n > 0; --n)
            object.insert_or_assign(keys[key(random)], i % 3 == 0 ? JSONValue::array({ i, nullptr, true }) : JSONValue(n));
        values.push_back(object);
    }
    JSONObject all;
    for (const auto& k : keys)
        all.insert_or_assign(k, JSONValue::object({ { k, k } }));
    values.push_back(JSONValue::array({ all, JSONValue::array({}), JSONValue::object({}), false }));
    return values;
}

} // namespace

TEST(JSCompatibleJSON, MatchesNodeOnAGeneratedCorpus)
{
    // The setup installs node, so a machine without it is a broken setup, not a reason to pass.
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    ASSERT_FALSE(node.isEmpty()) << "node is not on PATH; scripts/setup installs it";
    Corpus corpus;
    JSONArray descriptions;
    QList<QByteArray> ours;
    for (const auto& value : generatedValues()) {
        descriptions.push_back(corpus.describe(value).second);
        ours.append(JSCompatibleJSON::utf8(value));
    }
    QProcess process;
    process.start(node, { QStringLiteral("-e"), QString::fromUtf8(nodeScript) });
    ASSERT_TRUE(process.waitForStarted());
    process.write(JSCompatibleJSON::utf8(descriptions));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QList<QByteArray> theirs = process.readAllStandardOutput().split('\n');
    ASSERT_EQ(theirs.takeLast(), QByteArray());
    ASSERT_EQ(theirs.size(), ours.size());
    int differences = 0;
    for (qsizetype i = 0; i < ours.size() && differences < 20; ++i) {
        if (ours[i] != theirs[i]) {
            ++differences;
            ADD_FAILURE() << "ours " << ours[i].toStdString() << " node " << theirs[i].toStdString();
        }
    }
}
