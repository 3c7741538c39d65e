#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace tandrel;

namespace {

QStringList keysOf(const JSONObject& object)
{
    QStringList keys;
    for (const auto& [key, value] : object)
        keys << key;
    return keys;
}

} // namespace

// Whichever way an object is made, its members stand in UTF-16 code-unit order: upper case before
// lower, a character beyond U+FFFF (a surrogate pair) before U+FFFF, a key before its extensions.
TEST(JSONObject, KeepsUTF16CodeUnitOrderHoweverItIsMade)
{
    const QStringList sorted { "", "B", "a", "ab", QString::fromUtf16(u"\u00e9"), QString::fromUtf16(u"\U0001F600"),
        QString::fromUtf16(u"\uFFFF") };
    QStringList reversed = sorted;
    std::reverse(reversed.begin(), reversed.end());
    const QStringList shuffled { sorted[4], sorted[1], sorted[6], sorted[0], sorted[5], sorted[3], sorted[2] };

    const std::function<JSONObject(const QStringList&)> makers[] = {
        [](const QStringList& keys) {
            JSONObject object;
            for (const QString& key : keys)
                object[key] = 1;
            return object;
        },
        [](const QStringList& keys) {
            JSONObject object;
            for (const QString& key : keys)
                object.emplace_hint(object.begin(), key, 1); // a hint that is mostly wrong
            return object;
        },
        [](const QStringList& keys) {
            return JSONObject { { keys[0], 1 }, { keys[1], 1 }, { keys[2], 1 }, { keys[3], 1 }, { keys[4], 1 },
                { keys[5], 1 }, { keys[6], 1 } };
        },
        [](const QStringList& keys) {
            QByteArray text = "{";
            for (const QString& key : keys)
                text += (text.size() > 1 ? ",\"" : "\"") + key.toUtf8() + "\":1";
            return *JSONValue::parse(text + "}").objectValue();
        },
    };
    for (const auto& make : makers) {
        for (const QStringList& keys : { sorted, reversed, shuffled }) {
            SCOPED_TRACE(keys.join(u'|').toStdString());
            const JSONObject object = make(keys);
            EXPECT_EQ(keysOf(object), sorted);
            for (const QString& key : keys)
                EXPECT_TRUE(object.contains(key));
            EXPECT_FALSE(object.contains(QStringLiteral("b")));
        }
    }
}

TEST(JSONObject, RepeatedKeysKeepWhatEachWayOfMakingKept)
{
    // A JSON text and JSONValue::object keep the later value, also among keys out of order.
    EXPECT_EQ(JSONValue::parse(QByteArrayView(R"({"b":1,"a":2,"b":3,"c":4,"a":5,"a":6})")),
        JSONValue::object({ { "a", 6 }, { "b", 3 }, { "c", 4 } }));
    EXPECT_EQ(JSONValue::object({ { "b", 1 }, { "a", 2 }, { "b", 3 } }), JSONValue::object({ { "a", 2 }, { "b", 3 } }));
    // The list constructor and insert, emplace and try_emplace keep the first, as std::map's do.
    JSONObject object { { "k", 1 }, { "k", 2 } };
    EXPECT_EQ(object, (JSONObject { { "k", 1 } }));
    EXPECT_FALSE(object.insert({ "k", 3 }).second);
    EXPECT_FALSE(object.emplace("k", 4).second);
    EXPECT_FALSE(object.try_emplace("k", 5).second);
    EXPECT_EQ(object.at("k"), JSONValue(1));
    // insert_or_assign and the subscript replace it.
    EXPECT_FALSE(object.insert_or_assign("k", 6).second);
    EXPECT_EQ(object.at("k"), JSONValue(6));
    object["k"] = 7;
    EXPECT_EQ(object.size(), 1u);
    EXPECT_EQ(object.at("k"), JSONValue(7));
}

TEST(JSONObject, ErasingAndInsertingKeepTheOrder)
{
    JSONObject object { { "d", 4 }, { "b", 2 }, { "a", 1 }, { "c", 3 } };
    EXPECT_EQ(object.erase("b"), 1u);
    EXPECT_EQ(object.erase("b"), 0u);
    const auto next = object.erase(object.find("c"));
    ASSERT_NE(next, object.end());
    EXPECT_EQ(next->first, QStringLiteral("d"));
    EXPECT_TRUE(object.insert({ "e", 5 }).second);
    EXPECT_TRUE(object.try_emplace("bb", 22).second);
    EXPECT_EQ(keysOf(object), (QStringList { "a", "bb", "d", "e" }));
    EXPECT_EQ(object.count("bb"), 1u);
    EXPECT_EQ(object.find("c"), object.end());
    EXPECT_THROW(object.at("c"), std::out_of_range);
    EXPECT_EQ(JSCompatibleJSON::stringify(object), QStringLiteral(R"({"a":1,"bb":22,"d":4,"e":5})"));
    object.clear();
    EXPECT_TRUE(object.empty());
}

// Copies share their members until one changes; then each has its own.
TEST(JSONObject, ACopyIsItsOwnOnceEitherChanges)
{
    JSONObject original { { "a", 1 }, { "b", JSONValue::object({ { "c", 2 } }) } };
    JSONObject copy = original;
    copy["a"] = 10;
    copy.at("b").object()->insert_or_assign("c", 20);
    for (auto& [key, value] : original)
        value = key;
    EXPECT_EQ(copy, (JSONObject { { "a", 10 }, { "b", JSONValue::object({ { "c", 20 } }) } }));
    EXPECT_EQ(original, (JSONObject { { "a", "a" }, { "b", "b" } }));
}
