/*
 * Converts a connect request between JSON and its struct. Reading insists on clientName and match,
 * whose failed reads throw out of fromJSON, and lets the other fields fall back to empty or false.
 * Writing leaves out absent optionals and puts the expiry in UTC.
 */
#include "DeviceBridge/Cloud/ConnectRequest.h"

#include "DeviceBridge/Model/JSONRecord.h"

#include <QRegularExpression>

namespace tandrel {

namespace {

// RFC 3339: full date, "T", full time with optional fractional seconds, and a zone designator.
std::optional<QDateTime> internetDateTime(const QString& text)
{
    // The pattern limits hours, minutes, seconds and zone but not the day: 30 February matches
    // here and is caught by the validity check after the parse. A leap second, ":60", is refused
    // here.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T([01]\d|2[0-3]):[0-5]\d:[0-5]\d(\.\d+)?(Z|[+-]([01]\d|2[0-3]):[0-5]\d)$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

// Tolerant: anything but a list of texts is no list.
QStringList textList(const JSONValue* value)
{
    QStringList texts;
    if (!value || !value->array())
        return texts;
    for (const JSONValue& element : *value->array()) {
        // One element of another type discards the whole list, so ["a", 1] gives no texts and not
        // just "a".
        if (!element.string())
            return {};
        texts.append(*element.string());
    }
    return texts;
}

} // namespace

ConnectRequest::From ConnectRequest::From::fromJSON(const JSONValue& json)
{
    // A DecodingError raised here makes ConnectRequest::fromJSON drop the whole origin
    // description, not just one field.
    const JSONRecord record(json);
    return { record.optional<QString>(QStringLiteral("city")), record.optional<QString>(QStringLiteral("region")),
        record.optional<QString>(QStringLiteral("country")), record.optional<QString>(QStringLiteral("browser")) };
}

JSONValue ConnectRequest::From::toJSON() const
{
    JSONObject object;
    insertIfPresent(object, QStringLiteral("city"), city);
    insertIfPresent(object, QStringLiteral("region"), region);
    insertIfPresent(object, QStringLiteral("country"), country);
    insertIfPresent(object, QStringLiteral("browser"), browser);
    return object;
}

QString ConnectRequest::question() const
{
    return QStringLiteral("Allow ") + clientName + QStringLiteral(" to use your iCloud?");
}

ConnectRequest ConnectRequest::fromJSON(const JSONValue& json)
{
    const JSONRecord record(json);
    ConnectRequest request;
    request.clientName = record.required<QString>(QStringLiteral("clientName"));
    request.scopes = textList(record.find(QStringLiteral("scopes")));

    const JSONValue* match = record.find(QStringLiteral("match"));
    // A text is kept as it is, while a number is padded to two digits: 7 becomes "07" and 123
    // stays "123". An absent match also takes the number branch and fails there.
    if (match && match->string())
        request.match = *match->string();
    else // read as a whole number, failing as that read fails
        request.match = QString::asprintf("%02lld", static_cast<long long>(record.required<qint64>(QStringLiteral("match"))));

    if (const JSONValue* from = record.find(QStringLiteral("from"))) {
        try {
            request.from = From::fromJSON(*from);
        } catch (const DecodingError&) {
            // An unreadable origin description leaves the request usable without it.
        }
    }
    if (const JSONValue* origin = record.find(QStringLiteral("origin")); origin && origin->string())
        request.origin = *origin->string();
    // A text that internetDateTime refuses leaves the same empty expiry as no text at all.
    if (const JSONValue* expiresAt = record.find(QStringLiteral("expiresAt")); expiresAt && expiresAt->string())
        request.expiresAt = internetDateTime(*expiresAt->string());
    if (const JSONValue* directory = record.find(QStringLiteral("directory")))
        request.directory = directory->boolValue().value_or(false);
    return request;
}

JSONValue ConnectRequest::toJSON() const
{
    // These four members are written even when empty or false. The match goes out as a text, so
    // the padding of "07" survives being read back. An expiry of 12:00:00+02:00 is written below
    // as 10:00:00.000Z, the same instant, which QDateTime compares as equal.
    JSONObject object {
        { QStringLiteral("clientName"), clientName },
        { QStringLiteral("scopes"), encodeJSON(scopes) },
        { QStringLiteral("match"), match },
        { QStringLiteral("directory"), directory },
    };
    if (from)
        object.emplace(QStringLiteral("from"), from->toJSON());
    insertIfPresent(object, QStringLiteral("origin"), origin);
    // The reader's own form, so that a written request reads back equal.
    if (expiresAt)
        object.emplace(QStringLiteral("expiresAt"), expiresAt->toUTC().toString(Qt::ISODateWithMs));
    return object;
}

} // namespace tandrel
