/*
 * Pins down two results of HealthImport to the byte. syncIdentifier must give the same text for
 * the same item each time, so the tests build the key by hand, hash it and compare. fit must keep
 * a list within a byte limit by dropping items from the end and saying so, so the tests compare
 * whole JSON texts at limits one byte apart.
 */
#include "DeviceBridge/Health/HealthImport.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

JSONObject object(std::initializer_list<std::pair<QString, JSONValue>> pairs)
{
    return *JSONValue::object(pairs).objectValue();
}

// Builds the expected identifier without the code under test: "td:" and the first 40 hex digits of
// the SHA-256, which is 20 of its 32 bytes. That makes the 43 characters checked further down.
QString identifierOf(const QString& keyText)
{
    return "td:" + QString::fromLatin1(QCryptographicHash::hash(keyText.toUtf8(), QCryptographicHash::Sha256).toHex().left(40));
}

TEST(HealthImportTest, SyncIdentifierOfTheValues)
{
    const JSONObject item = object({ { "type", "steps" }, { "value", 300 }, { "unit", "count" }, { "start", "2025-01-05T10:00:00Z" },
                                     { "systolic", true }, { "distance_km", 0.1 }, { "energy_kcal", 1e21 }, { "note", "not part of it" } });
    // Twelve fields in their order: type, activity, value, unit, category, start, end, minutes,
    // systolic, diastolic, distance_km, energy_kcal.
    const QString keyText = QStringLiteral("clinic\u001E" "steps\u001F\u001F" "300\u001F" "count\u001F\u001F"
                                           "2025-01-05T10:00:00Z\u001F\u001F\u001F\u001F\u001F" "0.1\u001F" "1e+21");
    EXPECT_EQ(HealthImport::syncIdentifier(item, QString("Clinic")), identifierOf(keyText));
    // The name is trimmed and put in lower case before it enters the key.
    EXPECT_EQ(HealthImport::syncIdentifier(item, QString(" Clinic \n")), HealthImport::syncIdentifier(item, QString("clinic")));
    EXPECT_NE(HealthImport::syncIdentifier(item, QString("Clinic")), HealthImport::syncIdentifier(item, std::nullopt));

    JSONObject other = item;
    other["note"] = "another note";
    EXPECT_EQ(HealthImport::syncIdentifier(other, QString("Clinic")), HealthImport::syncIdentifier(item, QString("Clinic")));
    other["value"] = "300"; // a text and a number with the same digits are the same key
    EXPECT_EQ(HealthImport::syncIdentifier(other, QString("Clinic")), HealthImport::syncIdentifier(item, QString("Clinic")));
    other["value"] = 301;
    EXPECT_NE(HealthImport::syncIdentifier(other, QString("Clinic")), HealthImport::syncIdentifier(item, QString("Clinic")));

    const QString bare = HealthImport::syncIdentifier({}, std::nullopt);
    // Twelve empty fields still leave their 11 separators, so even an empty item has a fixed
    // identifier.
    EXPECT_EQ(bare, identifierOf(QStringLiteral("\u001E") + QString(11, QChar(0x1F))));
    EXPECT_EQ(bare.size(), 43);
}

TEST(HealthImportTest, SyncIdentifierOfAnId)
{
    const JSONObject withId = object({ { "id", "A-17" }, { "type", "steps" }, { "value", 300 } });
    // An id takes the place of all twelve fields: the key is the cleaned name, U+001F and the id
    // with its case kept. The next check changes the type and drops the value, and the identifier
    // stays the same.
    EXPECT_EQ(HealthImport::syncIdentifier(withId, QString(" Clinic ")), identifierOf(QStringLiteral("clinic\u001F" "A-17")));
    EXPECT_EQ(HealthImport::syncIdentifier(object({ { "id", "A-17" }, { "type", "height" } }), QString("clinic")),
              HealthImport::syncIdentifier(withId, QString("clinic")));
    EXPECT_EQ(HealthImport::syncIdentifier(withId, std::nullopt), identifierOf(QStringLiteral("\u001F" "A-17")));

    // An empty or non-text id is no id: the values decide.
    for (const JSONValue& id : { JSONValue(""), JSONValue(17) }) {
        const JSONObject item = object({ { "id", id }, { "type", "steps" } });
        EXPECT_EQ(HealthImport::syncIdentifier(item, std::nullopt),
                  HealthImport::syncIdentifier(object({ { "type", "steps" } }), std::nullopt));
    }
}

TEST(HealthImportTest, FitCutsBetweenItems)
{
    const JSONArray items { JSONValue::object({ { "n", 1 } }), JSONValue::object({ { "n", 2 } }), JSONValue::object({ { "n", 3 } }) };
    const JSONObject extra = object({ { "count", 3 } });
    // {"count":3} is 11 bytes, and 200 more; each item is 7 bytes and 1 more.
    struct Case {
        const char* name;
        JSONObject extra;
        // With the count, 11 + 200 + 3 * 8 = 235 bytes take all three items. A limit of 234 leaves
        // 23 for items, enough for two at 16. At 210 not even the 211 before the first item fit,
        // so the list is empty.
        qsizetype limit;
        const char* answer;
    } cases[] = {
        { "all fit at the limit exactly", extra, 235, R"({"count":3,"samples":[{"n":1},{"n":2},{"n":3}]})" },
        { "one byte short of the third", extra, 234,
          R"({"count":3,"note":"Only the first 2 of 3 fit in one answer. Ask for a shorter time range or a lower limit.","samples":[{"n":1},{"n":2}],"truncated":true})" },
        { "below the extras and their room", extra, 210,
          R"({"count":3,"note":"Only the first 0 of 3 fit in one answer. Ask for a shorter time range or a lower limit.","samples":[],"truncated":true})" },
        { "extra fields of the marks' names are replaced",
          object({ { "note", "mine" }, { "truncated", "no" }, { "samples", "old" } }), 200,
          R"({"note":"Only the first 0 of 3 fit in one answer. Ask for a shorter time range or a lower limit.","samples":[],"truncated":true})" },
        { "when all fit the extra fields stay as they are", object({ { "note", "mine" } }), 10'000,
          R"({"note":"mine","samples":[{"n":1},{"n":2},{"n":3}]})" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(JSCompatibleJSON::stringify(HealthImport::fit(items, "samples", c.extra, c.limit)).toStdString(), c.answer) << c.name;

    // With no items nothing is left out, so no marks are added even at a limit of 0.
    EXPECT_EQ(JSCompatibleJSON::stringify(HealthImport::fit({}, "samples", {}, 0)).toStdString(), R"({"samples":[]})");
}

TEST(HealthImportTest, FitCountsBytesNotCharacters)
{
    // "ééé" in quotes is 5 characters and 8 bytes; with its 1 and the 202 of {} it needs 211.
    const JSONArray items { JSONValue("ééé") };
    EXPECT_EQ(HealthImport::fit(items, "items", {}, 211), JSONValue::object({ { "items", items } }));
    // Counted in characters the item would need only 5 + 1 + 202 = 208 and would wrongly fit here.
    EXPECT_EQ(HealthImport::fit(items, "items", {}, 210)["truncated"], JSONValue(true));
}

} // namespace
} // namespace tandrel
