#pragma once

#include "MacBridge/Keychain/HTTPSending.h"

namespace tandrel {

// Reaches only the address it was given and leaves nothing behind: a new network session for every
// request, no cookies kept, no cache, and a redirect comes back as the answer instead of being
// followed. TLS is verified against the system's authorities and SSL_CERT_FILE.
class NoRedirectSender : public HTTPSending {
public:
    QCoro::Task<Answer> send(HTTPRequest request) override;
};

} // namespace tandrel
