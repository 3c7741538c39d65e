#pragma once

#include "DeviceBridge/Cloud/HTTPTransport.h"

#include <memory>

class QNetworkAccessManager;

namespace tandrel {

// The transport over Qt's network access manager, with the shared TLS configuration. A redirect is
// followed only within the origin of the request, so a bearer token never reaches another host; a
// redirect elsewhere comes back as the redirect's own status.
class NetworkTransport : public HTTPTransport {
public:
    NetworkTransport();
    ~NetworkTransport() override;
    QCoro::Task<HTTPResponse> send(HTTPRequest request) override;

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace tandrel
