/*
 * Checks how shortcut arguments become the text and time-out that are sent, and how the text that
 * comes back becomes a JSON result. The argument tests parse small JSON objects and hand them to
 * `inputText` and `timeout`, while the output tests go through `jsonOutput` and `result`. Most
 * tests are tables of cases, with the raw text or case name printed on failure. The size limits
 * are tested right at their edges, counted in visible characters rather than UTF-16 code units.
 */
#include "DeviceBridge/Shortcuts/ShortcutIO.h"

#include "support/Refusal.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// The text must hold a JSON object, because the result of `object()` is dereferenced unchecked.
// The object is returned by value, so it outlives the parsed temporary.
JSONObject args(const std::string& text)
{
    return *JSONValue::parse(QByteArrayView(text.data(), text.size())).object();
}

JSONValue json(const char* text)
{
    return JSONValue::parse(QByteArrayView(text));
}

// The 500 milliseconds are there on purpose: the expected `ran_at` is 18:45:00Z, so the fraction
// must be dropped and not rounded or printed.
const QDateTime ranAt(QDate(2026, 11, 20), QTime(18, 45, 0, 500), Qt::UTC);

// A null input counts as absent even with a type, while an empty string is a real, empty input.
// Only the exact lower-case type "json" puts quotes round a string; other values are written as
// JSON text whatever the type, with sorted keys.
TEST(ShortcutIO, ReadsTheInput)
{
    const struct {
        const char* args;
        std::optional<QString> input;
    } cases[] = {
        { "{}", std::nullopt },
        { R"({"input":null,"input_type":"json"})", std::nullopt },
        { R"({"input":"hi"})", QStringLiteral("hi") },
        { R"({"input":"hi","input_type":"json"})", QStringLiteral("\"hi\"") },
        { R"({"input":"hi","input_type":"JSON"})", QStringLiteral("hi") },
        { R"({"input":{"b":[1,2.5],"a":1}})", QStringLiteral(R"({"a":1,"b":[1,2.5]})") },
        { R"({"input":5})", QStringLiteral("5") },
        { R"({"input":false,"input_type":"text"})", QStringLiteral("false") },
        { R"({"input":""})", QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutIO::inputText(args(c.args)), c.input) << c.args;
}

TEST(ShortcutIO, LimitsTheInputInCharacters)
{
    // 50000 accented letters are 100000 code units but 50000 characters.
    const QString accented = QStringLiteral("e\u0301").repeated(50000);
    const std::string atLimit = R"({"input":")" + accented.toStdString() + "\"}";
    EXPECT_EQ(ShortcutIO::inputText(args(atLimit)), accented);
    const std::string over = R"({"input":")" + std::string(50001, 'x') + "\"}";
    EXPECT_EQ(refusal([&] { ShortcutIO::inputText(args(over)); }), invalidInput("\"input\" is at most 50000 characters."));
    // Counted as the JSON text that is sent: 49999 letters and their two quotes.
    const std::string quoted = R"({"input_type":"json","input":")" + std::string(49999, 'x') + "\"}";
    // The raw string would fit at 49999, but with its quotes it is 50001 characters and is
    // refused.
    EXPECT_EQ(refusal([&] { ShortcutIO::inputText(args(quoted)); }), invalidInput("\"input\" is at most 50000 characters."));
}

// Numbers lose their fraction and are held between 10 and 300, so 45.9 gives 45 and 3 gives 10. A
// missing, null or string value gives 120. The 1e300 case needs the range applied before the
// conversion to int, which cannot hold it.
TEST(ShortcutIO, ReadsTheTimeOut)
{
    const struct {
        const char* args;
        int seconds;
    } cases[] = {
        { "{}", 120 }, { R"({"timeout_s":3})", 10 }, { R"({"timeout_s":3000})", 300 }, { R"({"timeout_s":45.9})", 45 },
        { R"({"timeout_s":"60"})", 120 }, { R"({"timeout_s":-5})", 10 }, { R"({"timeout_s":1e300})", 300 },
        { R"({"timeout_s":10})", 10 }, { R"({"timeout_s":300.7})", 300 }, { R"({"timeout_s":null})", 120 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutIO::timeout(args(c.args)), c.seconds) << c.args;
}

TEST(ShortcutIO, ReadsOutputAsJSONOnlyWhenItIsAnObjectOrAList)
{
    const struct {
        const char* output;
        std::optional<JSONValue> value;
    } cases[] = {
        { "  [1, 2]\n", json("[1,2]") }, { R"({"a":true})", json(R"({"a":true})") }, { "[1, 2", std::nullopt },
        { "42", std::nullopt }, { R"("text")", std::nullopt }, { "", std::nullopt }, { "{} trailing", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutIO::jsonOutput(QString::fromUtf8(c.output)), c.value) << c.output;
}

TEST(ShortcutIO, BuildsTheResult)
{
    const struct {
        const char* name;
        std::optional<QString> output;
        const char* result;
    } cases[] = {
        { "no output", std::nullopt, R"({"output":null,"output_type":"none","output_truncated":false})" },
        { "an empty output", QString(), R"({"output":null,"output_type":"none","output_truncated":false})" },
        { "text", QStringLiteral("done"), R"({"output":"done","output_type":"text","output_truncated":false})" },
        { "JSON inside blanks, kept untrimmed", QStringLiteral("  [1, 2]\n"),
            R"({"output":"  [1, 2]\n","output_type":"json","output_json":[1,2],"output_truncated":false})" },
        { "JSON cut short", QStringLiteral("[1, 2"), R"({"output":"[1, 2","output_type":"text","output_truncated":false})" },
    };
    for (const auto& c : cases) {
        // The four keys shared by every case are added here, so the table lists just the ones that
        // depend on the output.
        JSONValue expected = json(c.result);
        for (const auto& [key, value] : std::initializer_list<std::pair<const char*, JSONValue>> {
                 { "shortcut", "Morning" }, { "name", "Morning" }, { "ran_at", "2026-11-20T18:45:00Z" }, { "route", "device_shortcuts" } })
            (*expected.object())[QString::fromUtf8(key)] = value;
        EXPECT_EQ(ShortcutIO::result(QStringLiteral("Morning"), c.output, ranAt), expected) << c.name;
    }
}

TEST(ShortcutIO, CutsOutputOverTheLimitAndNeverReadsACutOneAsJSON)
{
    // A JSON list of exactly 100000 characters, then one character more.
    const QString full = QLatin1Char('[') + QStringLiteral("0,").repeated(49998) + QStringLiteral("10]");
    ASSERT_EQ(full.size(), 100000);
    const JSONValue whole = ShortcutIO::result(QStringLiteral("s"), full, ranAt);
    EXPECT_EQ(whole[QStringLiteral("output")], JSONValue(full));
    EXPECT_EQ(whole[QStringLiteral("output_type")], JSONValue("json"));
    EXPECT_EQ(whole[QStringLiteral("output_truncated")], JSONValue(false));
    EXPECT_TRUE(whole.find(QStringLiteral("output_json")));

    // Cutting the added blank leaves a complete JSON list, so the "text" type below shows that a
    // cut output is not parsed even when what remains would parse.
    const QString longer = full + QLatin1Char(' ');
    const JSONValue cut = ShortcutIO::result(QStringLiteral("s"), longer, ranAt);
    EXPECT_EQ(cut[QStringLiteral("output")], JSONValue(full));
    EXPECT_EQ(cut[QStringLiteral("output_type")], JSONValue("text"));
    EXPECT_EQ(cut[QStringLiteral("output_truncated")], JSONValue(true));
    EXPECT_FALSE(cut.find(QStringLiteral("output_json")));

    // Characters, not code units: 100000 accented letters are kept whole.
    const QString accented = QStringLiteral("e\u0301").repeated(100000);
    // One accented letter too many: the cut must count letter and accent together and leave 200000
    // code units.
    const JSONValue kept = ShortcutIO::result(QStringLiteral("s"), accented + QStringLiteral("e\u0301"), ranAt);
    EXPECT_EQ(kept[QStringLiteral("output")], JSONValue(accented));
}

} // namespace
