#include "MacBridge/Messages/ShellRows.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<std::string> text(const std::optional<std::vector<JSONObject>>& rows)
{
    if (!rows)
        return std::nullopt;
    return JSCompatibleJSON::utf8(JSONValue(JSONArray(rows->begin(), rows->end()))).toStdString();
}

// What the general reader makes of the same text: the objects of an array.
std::optional<std::string> generalReading(const QByteArray& answer)
{
    try {
        const JSONValue value = JSONValue::parse(QString::fromUtf8(answer));
        if (!value.array())
            return std::nullopt;
        JSONArray objects;
        for (const JSONValue& element : *value.array()) {
            if (element.object())
                objects.push_back(element);
        }
        return JSCompatibleJSON::utf8(JSONValue(std::move(objects))).toStdString();
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

QByteArray shellAnswer(const QString& statement)
{
    QProcess shell;
    shell.start(u"/usr/bin/sqlite3"_s, { u"-json"_s, u":memory:"_s, statement });
    EXPECT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(shell.exitCode(), 0);
    return shell.readAllStandardOutput().trimmed();
}

} // namespace

// Every answer must read exactly as the general JSON reader reads it, whichever way it is read.
TEST(ShellRowsTest, readsEveryAnswerAsTheGeneralReaderDoes)
{
    const struct {
        const char* name;
        QByteArray answer;
        std::optional<std::string> rows;
    } cases[] = {
        { "no rows", "[]"_ba, "[]" },
        { "the shell's rows", "[{\"a\":1,\"b\":\"x\",\"c\":null},\n{\"a\":2,\"b\":\"y\",\"c\":null}]"_ba,
            R"([{"a":1,"b":"x","c":null},{"a":2,"b":"y","c":null}])" },
        { "blanks between all tokens", " [ { \"a\" : 1 , \"b\" : \"\" } ,\r\n\t{ } ] "_ba, R"([{"a":1,"b":""},{}])" },
        { "keys that change from row to row", "[{\"a\":1,\"b\":2},{\"b\":3,\"a\":4},{\"c\":5},{\"a\":6,\"b\":7,\"d\":8}]"_ba,
            R"([{"a":1,"b":2},{"a":4,"b":3},{"c":5},{"a":6,"b":7,"d":8}])" },
        { "an escaped key, then plain ones", "[{\"a\\u0062\":1,\"c\":2},{\"ab\":3,\"c\":4}]"_ba,
            R"([{"ab":1,"c":2},{"ab":3,"c":4}])" },
        { "a repeated key keeps the later value", "[{\"a\":1,\"a\":\"two\"}]"_ba, R"([{"a":"two"}])" },
        { "the same repeated key in every row", "[{\"a\":1,\"a\":2},{\"a\":3,\"a\":4}]"_ba,
            R"([{"a":2},{"a":4}])" },
        { "texts that repeat, change and move", "[{\"a\":\"x\",\"b\":\"y\"},{\"a\":\"x\",\"b\":\"y\"},{\"a\":\"z\",\"b\":1},{\"b\":\"x\",\"a\":\"y\"}]"_ba,
            R"([{"a":"x","b":"y"},{"a":"x","b":"y"},{"a":"z","b":1},{"a":"y","b":"x"}])" },
        { "escapes", "[{\"t\":\"q\\\"b\\\\s\\/ \\b\\f\\n\\r\\t\\u0001\\u00E9\\u20ac end\"}]"_ba,
            "[{\"t\":\"q\\\"b\\\\s/ \\b\\f\\n\\r\\t\\u0001é€ end\"}]" },
        { "characters beyond the first plane, and others beside escapes",
            "[{\"t\":\"a😀b\",\"u\":\"😀\",\"v\":\"é\\tè\"}]"_ba, "[{\"t\":\"a😀b\",\"u\":\"😀\",\"v\":\"é\\tè\"}]" },
        { "an escaped pair", "[{\"t\":\"\\ud83d\\ude00\"}]"_ba, "[{\"t\":\"😀\"}]" },
        { "numbers", "[{\"a\":-0.5e+3,\"b\":0,\"c\":-0,\"d\":700000000000000001,\"e\":1.25E-2,\"f\":1e-400}]"_ba,
            R"([{"a":-500,"b":0,"c":0,"d":700000000000000000,"e":0.0125,"f":0}])" },
        { "a number longer than any the shell writes", "[{\"a\":" + QByteArray(60, '1') + "}]",
            R"([{"a":1.1111111111111112e+59}])" },
        { "nesting and true and false", "[{\"a\":[1,{\"b\":true}],\"c\":false}]"_ba,
            R"([{"a":[1,{"b":true}],"c":false}])" },
        { "other elements are dropped", "[{\"a\":1}, 2, \"x\", null, [3], {\"b\":\"c\"}]"_ba, R"([{"a":1},{"b":"c"}])" },
        { "a number beyond a double", "[{\"a\":1e999}]"_ba, std::nullopt },
        { "a leading zero", "[{\"a\":01}]"_ba, std::nullopt },
        { "a number without digits", "[{\"a\":-}]"_ba, std::nullopt },
        { "a lone escaped half of a pair", "[{\"t\":\"\\ud83d x\"}]"_ba, std::nullopt },
        { "bytes that are not UTF-8, among them half of a pair", "[{\"t\":\"a\xED\xA0\xBD" "b\xC3\",\"u\":\"\xFF\"}]",
            "[{\"t\":\"a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b\xEF\xBF\xBD\",\"u\":\"\xEF\xBF\xBD\"}]" },
        { "a text that starts with U+FEFF keeps it", "[{\"t\":\"\xEF\xBB\xBFx\",\"\xC3\xA9\":\"\xEF\xBB\xBF\"},{\"t\":1,\"\xC3\xA9\":2}]",
            "[{\"t\":\"\xEF\xBB\xBFx\",\"\xC3\xA9\":\"\xEF\xBB\xBF\"},{\"t\":1,\"\xC3\xA9\":2}]" },
        { "an unknown escape", "[{\"t\":\"\\x\"}]"_ba, std::nullopt },
        { "a control character in a text", "[{\"t\":\"a\tb\"}]"_ba, std::nullopt },
        { "an object", "{\"a\":1}"_ba, std::nullopt },
        { "a cut answer", "[{\"a\":1},{\"b\""_ba, std::nullopt },
        { "a cut text", "[{\"a\":\"x"_ba, std::nullopt },
        { "data after the array", "[{\"a\":1}] x"_ba, std::nullopt },
        { "a missing comma", "[{\"a\":1 \"b\":2}]"_ba, std::nullopt },
        { "an unquoted key", "[{a:1}]"_ba, std::nullopt },
        { "not JSON", "Error near line 1"_ba, std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(ShellRows::read(c.answer)), c.rows) << c.name;
        EXPECT_EQ(text(ShellRows::read(c.answer)), generalReading(c.answer)) << c.name;
    }
}

TEST(ShellRowsTest, readsTheShellsOwnAnswersAsTheGeneralReaderDoes)
{
    const QByteArray answer = shellAnswer(u"SELECT 'q\"b\\s' || char(10, 9, 1, 127, 233, 128512) || 'end' AS t, "
                                       "1.5 AS x, 700000000000000001 AS big, NULL AS n, -0.0 AS z, '' AS empty "
                                       "UNION ALL SELECT 'two', 2, 3, 4, 5, 6"_s);
    const std::optional<std::string> rows = text(ShellRows::read(answer));
    ASSERT_TRUE(rows) << answer.toStdString();
    EXPECT_EQ(rows, generalReading(answer));
    EXPECT_EQ(*rows,
        "[{\"big\":700000000000000000,\"empty\":\"\",\"n\":null,\"t\":\"q\\\"b\\\\s\\n\\t\\u0001\x7F"
        "é😀end\",\"x\":1.5,\"z\":0},{\"big\":3,\"empty\":6,\"n\":4,\"t\":\"two\",\"x\":2,\"z\":5}]");

    EXPECT_EQ(text(ShellRows::read(shellAnswer(u"SELECT 1e999 AS inf"_s))), std::nullopt)
        << "the shell writes an infinity as a number no double holds";
}
