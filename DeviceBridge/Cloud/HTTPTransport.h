#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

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
    // Whether the network kept the request from the service (no connection or network, a host not
    // found, a connection lost or refused, the time-out) or something else failed on the way, such
    // as a certificate that is refused, which a better connection would not mend.
    enum class Kind { unreachable, other };

    explicit TransportError(const QString& message, Kind kind = Kind::unreachable)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
    {
    }
    QString message() const { return QString::fromStdString(what()); }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Sends one complete HTTP request and gives the body and the status of the answer, whatever the status.
class HTTPTransport {
public:
    virtual ~HTTPTransport() = default;
    virtual QCoro::Task<HTTPResponse> send(HTTPRequest request) = 0;
};

} // namespace tandrel
