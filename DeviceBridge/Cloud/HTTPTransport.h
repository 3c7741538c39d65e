#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tandrel {

struct HTTPRequest {
    QUrl url;
    QByteArray method = "GET";
    std::vector<std::pair<QByteArray, QByteArray>> headers; // set in this order
    std::optional<QByteArray> body;
    std::chrono::milliseconds timeout { 30000 };
};

struct HTTPResponse {
    QByteArray body;
    int status = 0; // 0 when the answer was not HTTP
};

// No answer at all: no connection, a refused certificate, the time-out, cancellation.
class TransportError : public std::runtime_error {
public:
    explicit TransportError(const QString& message) : std::runtime_error(message.toStdString()) { }
    QString message() const { return QString::fromStdString(what()); }
};

// Sends one complete HTTP request and gives the body and the status of the answer, whatever the status.
class HTTPTransport {
public:
    virtual ~HTTPTransport() = default;
    virtual QCoro::Task<HTTPResponse> send(HTTPRequest request) = 0;
};

} // namespace tandrel
