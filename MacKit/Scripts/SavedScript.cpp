/*
 * Converts a saved script to and from JSON and computes the digest that an always-allow decision
 * is compared with. Dates are stored as ISO text with milliseconds.
 */
#include "MacKit/Scripts/SavedScript.h"

#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Model/SHA256Hex.h"

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

QDateTime dateFrom(const QString& text)
{
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Qt reports unreadable text as an invalid date instead of throwing, so without this check it
    // would pass into the script unnoticed.
    if (!date.isValid())
        throw DecodingError(QStringLiteral("“%1” is not a date").arg(text));
    return date;
}

QString textOf(const QDateTime& date)
{
    // Written in UTC, so 14:00 at +02:00 is stored as 12:00 with a Z.
    return date.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

QString SavedScript::hash() const
{
    // Only the source counts: a new name or summary keeps an always-allow decision, while one
    // added space ends it.
    return SHA256Hex::hash(QByteArrayView(source.toUtf8()));
}

SavedScript SavedScript::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    return {
        record.required<QString>(u"name"_s),
        record.required<QString>(u"summary"_s),
        record.required<ScriptGuard::Language>(u"language"_s),
        record.required<QString>(u"source"_s),
        record.required<QStringList>(u"inputs"_s),
        record.optional<QString>(u"alwaysAllowedHash"_s),
        dateFrom(record.required<QString>(u"createdAt"_s)),
        dateFrom(record.required<QString>(u"updatedAt"_s)),
    };
}

JSONValue SavedScript::toJSON() const
{
    JSONObject object {
        { u"name"_s, name },
        { u"summary"_s, summary },
        { u"language"_s, toWire(language) },
        { u"source"_s, source },
        { u"inputs"_s, encodeJSON(inputs) },
        { u"createdAt"_s, textOf(createdAt) },
        { u"updatedAt"_s, textOf(updatedAt) },
    };
    // Kept out of the list above because it may be absent; fromJSON reads it as optional.
    insertIfPresent(object, u"alwaysAllowedHash"_s, alwaysAllowedHash);
    return object;
}

} // namespace tandrel
