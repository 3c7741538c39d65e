#pragma once

#include "MacKit/Companion/CompanionTransport.h"
#include "Platform/LocalServices.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tandrel {

// TCP to an Apple TV, with no delay. Its connect does not block: close() or the start's time limit
// ends a start at once, whatever the network does. Every other wait runs on a thread of its own,
// as the socket transport's do, and close() ends it promptly.
class AppleTVTransport final : public CompanionTransport {
public:
    // Where the Apple TV listens, found off the event loop (resolving waits on the network); none
    // when it cannot be found. Stopped when the start is given up.
    using Locate = std::function<std::optional<LocalServiceAddress>(std::stop_token stop)>;

    AppleTVTransport();
    ~AppleTVTransport() override;

    // Fails with unreachable (the texts the person reads) or timedOut "connecting".
    QCoro::Task<void> start(Locate locate, double timeout);

    QCoro::Task<void> send(QByteArray bytes) override;
    QCoro::Task<QByteArray> receive(qsizetype count) override;
    void close() override;

private:
    class Socket;
    std::shared_ptr<Socket> m_socket;
};

} // namespace tandrel
