#pragma once

#include "DeviceBridge/Cloud/HTTPTransport.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <map>

namespace tandrel {

// Sends one request exactly as the caller built it and gives the answer, whatever its status.
class HTTPSending {
public:
    struct Answer {
        int status = 0;
        // Names as the server wrote them; repeated headers joined with ", ". Values read as UTF-8
        // when they are valid UTF-8, else as Latin-1.
        std::map<QString, QString> headers;
        // The body's first bytes, as many as the caller keeps.
        QByteArray body;
        // The whole body's length, kept or not.
        qint64 length = 0;
    };

    virtual ~HTTPSending() = default;
    // Keeps at most `keep` bytes of the body and counts the rest. The request's time-out is a
    // deadline for the whole exchange, however slowly the answer trickles in. A transport failure
    // throws TransportError; a time-out, a connection closed before the answer and a stop throw
    // ExecutorError with a sentence of their own.
    virtual QCoro::Task<Answer> send(HTTPRequest request, qint64 keep) = 0;
};

} // namespace tandrel
