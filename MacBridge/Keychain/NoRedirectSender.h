#pragma once

#include "DeviceBridge/Async/CancellationToken.h"
#include "MacBridge/Keychain/HTTPSending.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tandrel {

// Reaches only the address it was given, once, and leaves nothing behind: a fresh connection for
// every request, closed after it, never retried, no proxy, no cookies, no cache, and a redirect
// comes back as the answer instead of being followed. TLS is verified against the system's
// authorities and SSL_CERT_FILE. Each send runs on a thread of its own, so the event loop never
// waits for a website; it ends at the person's stop and when the program quits.
class NoRedirectSender : public HTTPSending {
public:
    using StopToken = std::function<CancellationToken()>;

    // `stopToken` gives, at the start of each send, the token of the person's stop; by default the
    // agent-control gate's.
    explicit NoRedirectSender(StopToken stopToken = {});
    ~NoRedirectSender() override;

    QCoro::Task<Answer> send(HTTPRequest request, qint64 keep) override;

private:
    StopToken m_stopToken;
    // Set once the program starts to quit (SIGTERM goes through the event loop to there).
    std::shared_ptr<std::atomic<bool>> m_quitting;
};

} // namespace tandrel
