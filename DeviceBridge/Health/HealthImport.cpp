/*
 * Derives the identifier that lets a repeated import replace the earlier one, and cuts list
 * answers down to a byte limit. syncIdentifier joins the source and the item's id or values into
 * one string and hashes it; fit adds up serialised sizes and stops at the first item that no
 * longer fits. Neither depends on earlier calls.
 */
#include "DeviceBridge/Health/HealthImport.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/SHA256Hex.h"

#include <QStringList>

namespace tandrel::HealthImport {

namespace {

// After the source, U+001F introduces an id and U+001E a list of values, which keeps the two forms
// of key apart.
constexpr char16_t recordSeparator = u'\u001E';
constexpr char16_t unitSeparator = u'\u001F';
// Room for the answer's own punctuation and the note, should it be needed.
constexpr qsizetype answerOverhead = 200;

QString keyPart(const JSONObject& item, const QString& key)
{
    const auto found = item.find(key);
    if (found == item.end())
        return {};
    if (const auto number = found->second.doubleValue())
        return JSCompatibleJSON::numberToString(*number);
    if (const QString* text = found->second.string())
        return *text;
    return {};
}

} // namespace

QString syncIdentifier(const JSONObject& item, const std::optional<QString>& source)
{
    // Names and order feed the hash: a change here gives items already imported new identifiers,
    // so importing them again would no longer replace them.
    static const QStringList valueKeys { "type", "activity", "value", "unit", "category", "start", "end", "minutes",
        "systolic", "diastolic", "distance_km", "energy_kcal" };
    QString key = source ? source->trimmed().toLower() : QString();
    const auto id = item.find(QStringLiteral("id"));
    if (id != item.end() && id->second.string() && !id->second.string()->isEmpty()) {
        key += unitSeparator + *id->second.string();
    } else {
        QStringList values;
        // A missing value still takes its place as an empty part, so later values don't shift.
        for (const QString& name : valueKeys)
            values.append(keyPart(item, name));
        key += recordSeparator + values.join(unitSeparator);
    }
    return QStringLiteral("td:") + SHA256Hex::hash(key).left(40);
}

JSONValue fit(const JSONArray& items, const QString& key, JSONObject extra, qsizetype byteLimit)
{
    qsizetype size = JSCompatibleJSON::utf8(JSONValue(extra)).size() + answerOverhead;
    for (std::size_t kept = 0; kept < items.size(); ++kept) {
        // The extra byte is for the comma. With a limit of 1000 and 50 bytes of extra fields,
        // counting starts at 250; items of 299 bytes bring it to 550, 850 and 1150, so two are
        // kept.
        size += JSCompatibleJSON::utf8(items[kept]).size() + 1;
        if (size > byteLimit) {
            extra[key] = JSONArray(items.begin(), items.begin() + qsizetype(kept));
            extra[QStringLiteral("truncated")] = true;
            extra[QStringLiteral("note")]
                = QStringLiteral("Only the first %1 of %2 fit in one answer. Ask for a shorter "
                                 "time range or a lower limit.")
                      .arg(kept)
                      .arg(items.size());
            return extra;
        }
    }
    extra[key] = items;
    return extra;
}

} // namespace tandrel::HealthImport
