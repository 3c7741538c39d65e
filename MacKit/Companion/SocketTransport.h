#pragma once

#include "MacKit/Companion/CompanionTransport.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <sys/socket.h>
#include <vector>

namespace tandrel {

// A TCP connection to a known host and port over the BSD socket calls. Every blocking call runs on
// a thread of its own, so no event-loop thread ever waits in the kernel.
class SocketTransport final : public CompanionTransport {
public:
    struct Address {
        int family = 0;
        int socketType = 0;
        int protocol = 0;
        sockaddr_storage address {};
        socklen_t length = 0;
    };
    // The addresses of a host in the order to try them; empty when it does not resolve.
    using Resolver = std::function<std::vector<Address>(const QString& host, quint16 port)>;
    static std::vector<Address> resolve(const QString& host, quint16 port);

    // Resolving and connecting block, so they run off the caller's thread like every other call.
    static QCoro::Task<std::shared_ptr<SocketTransport>> connect(QString host, quint16 port, Resolver resolver = resolve);

    ~SocketTransport() override;

    QCoro::Task<void> send(QByteArray bytes) override;
    QCoro::Task<QByteArray> receive(qsizetype count) override;
    void close() override;

    // The descriptor number, for diagnostics; it may be closed.
    int descriptor() const;

private:
    class Socket;
    explicit SocketTransport(int fd);

    std::shared_ptr<Socket> m_socket;
};

} // namespace tandrel
