#include "DeviceBridge/Cloud/ServiceCall.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONRecord.h"

namespace tandrel::ServiceCall {

QUrl url(const QUrl& base, const QString& encodedPath)
{
    QUrl url = base;
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + (encodedPath.startsWith(u'/') ? encodedPath.mid(1) : encodedPath), QUrl::TolerantMode);
    return url;
}

HTTPRequest request(const QByteArray& method, QUrl url, const std::optional<JSONValue>& body)
{
    HTTPRequest request;
    request.url = std::move(url);
    request.method = method;
    request.headers.push_back({ "Accept", "application/json" });
    if (body) {
        request.body = JSCompatibleJSON::utf8(*body);
        request.headers.push_back({ "Content-Type", "application/json" });
    }
    return request;
}

BridgeError refusal(const HTTPResponse& response)
{
    std::optional<QString> message;
    std::optional<QString> code;
    try {
        const JSONValue body = JSONValue::parse(response.body);
        const JSONRecord record(body);
        message = record.optional<QString>(QStringLiteral("error"));
        code = record.optional<QString>(QStringLiteral("code"));
    } catch (const DecodingError&) {
        message.reset();
        code.reset();
    }
    return BridgeError::http(response.status, message.value_or(QStringLiteral("The server answered %1.").arg(response.status)), code);
}

} // namespace tandrel::ServiceCall
