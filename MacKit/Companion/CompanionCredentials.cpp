/*
 * Converts the credentials of one pairing to a JSON object of base64 strings and back, giving
 * nothing at all when one field is missing or unreadable.
 */
#include "MacKit/Companion/CompanionCredentials.h"

#include <QJsonValue>

namespace tandrel {

namespace {

std::optional<QByteArray> base64(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    // Without the abort option Qt skips invalid characters, and a damaged key would decode to
    // wrong bytes instead of being refused.
    auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

} // namespace

QJsonObject CompanionCredentials::toJSON() const
{
    return {
        { "deviceKey", QString::fromLatin1(deviceKey.toBase64()) },
        { "deviceID", QString::fromLatin1(deviceID.toBase64()) },
        { "clientSecret", QString::fromLatin1(clientSecret.toBase64()) },
        { "clientID", QString::fromLatin1(clientID.toBase64()) },
    };
}

std::optional<CompanionCredentials> CompanionCredentials::fromJSON(const QJsonObject& object)
{
    auto deviceKey = base64(object, "deviceKey");
    auto deviceID = base64(object, "deviceID");
    auto clientSecret = base64(object, "clientSecret");
    auto clientID = base64(object, "clientID");
    if (!deviceKey || !deviceID || !clientSecret || !clientID)
        return std::nullopt;
    // The values are matched by position and share one type, so they must follow the declaration
    // order; a swap would still compile.
    return CompanionCredentials { *deviceKey, *deviceID, *clientSecret, *clientID };
}

} // namespace tandrel
