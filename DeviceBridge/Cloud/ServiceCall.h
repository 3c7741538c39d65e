#pragma once

#include "DeviceBridge/Cloud/HTTPTransport.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/JSONValue.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace tandrel {

// What the device and account clients share in building a call to the service and reading its refusal.
namespace ServiceCall {

// The base address with one more, already encoded, path, joined by exactly one "/".
QUrl url(const QUrl& base, const QString& encodedPath);

// A request that accepts JSON and, with a body, sends it as JavaScript-compatible JSON.
HTTPRequest request(const QByteArray& method, QUrl url, const std::optional<JSONValue>& body);

// A refusal as the service words it in its error body {"error", "code"}, or in the client's words
// when the body says nothing readable.
BridgeError refusal(const HTTPResponse& response);

} // namespace ServiceCall

} // namespace tandrel
