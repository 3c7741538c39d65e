#pragma once

#include "DeviceBridge/Cloud/HTTPTransport.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <map>

namespace tandrel {

// Sends one request exactly as the caller built it and gives the whole answer, whatever its status.
class HTTPSending {
public:
    struct Answer {
        int status = 0;
        // Names as the server wrote them; repeated headers joined with ", ".
        std::map<QString, QString> headers;
        QByteArray body;
    };

    virtual ~HTTPSending() = default;
    // A transport failure throws TransportError with the network's own text.
    virtual QCoro::Task<Answer> send(HTTPRequest request) = 0;
};

} // namespace tandrel
