#include "MacKit/Companion/SocketTransport.h"

#include "DeviceBridge/Async/Worker.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <cerrno>
#include <coroutine>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <unistd.h>

namespace tandrel {

namespace {

CompanionError closedError()
{
    return CompanionError::unreachable(QStringLiteral("The connection to the Apple TV closed."));
}

} // namespace

// The descriptor and who is using it. A call that starts after close fails without touching the
// descriptor, and the descriptor is released only once no call uses it, so its number cannot be
// reused by another socket under a call still in flight.
class SocketTransport::Socket {
public:
    explicit Socket(int fd) : m_fd(fd) { }

    // Gives the descriptor for one call, or fails when the socket is closed.
    int acquire()
    {
        std::lock_guard guard(m_lock);
        if (m_closed)
            throw closedError();
        ++m_users;
        return m_fd;
    }

    void release()
    {
        std::lock_guard guard(m_lock);
        if (--m_users == 0 && m_closed)
            ::close(m_fd);
    }

    void close()
    {
        std::lock_guard guard(m_lock);
        if (m_closed)
            return;
        m_closed = true;
        // Shutting down first makes a send or recv blocked on another thread return at once.
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_users == 0)
            ::close(m_fd);
    }

    int fd() const { return m_fd; }

private:
    std::mutex m_lock;
    const int m_fd;
    bool m_closed = false;
    int m_users = 0;
};

std::vector<SocketTransport::Address> SocketTransport::resolve(const QString& host, quint16 port)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    std::vector<Address> addresses;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &list) != 0)
        return addresses;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        Address address;
        address.family = entry->ai_family;
        address.socketType = entry->ai_socktype;
        address.protocol = entry->ai_protocol;
        address.length = std::min<socklen_t>(entry->ai_addrlen, sizeof address.address);
        std::memcpy(&address.address, entry->ai_addr, address.length);
        addresses.push_back(address);
    }
    ::freeaddrinfo(list);
    return addresses;
}

QCoro::Task<std::shared_ptr<SocketTransport>> SocketTransport::connect(QString host, quint16 port, Resolver resolver)
{
    // Named lambdas and tasks, not temporaries of the co_await: GCC 12 destroys those twice.
    auto attempt = [host, port, resolver] {
        const std::vector<Address> addresses = resolver(host, port);
        if (addresses.empty())
            throw CompanionError::unreachable(QStringLiteral("Could not find %1 on the network.").arg(host));
        for (const Address& address : addresses) {
            const int fd = ::socket(address.family, address.socketType | SOCK_CLOEXEC, address.protocol);
            if (fd < 0)
                continue;
            int status;
            do
                status = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length);
            while (status != 0 && errno == EINTR);
            if (status == 0) {
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                return fd;
            }
            ::close(fd);
        }
        throw CompanionError::unreachable(QStringLiteral("Could not connect to %1.").arg(host));
    };
    QCoro::Task<int> connecting = Async::onOwnThread(std::move(attempt));
    const int fd = co_await std::move(connecting);
    co_return std::shared_ptr<SocketTransport>(new SocketTransport(fd));
}

SocketTransport::SocketTransport(int fd)
    : m_socket(std::make_shared<Socket>(fd))
{
}

// The descriptor is this object's: dropping it closes the socket rather than leak it.
SocketTransport::~SocketTransport() { m_socket->close(); }

QCoro::Task<void> SocketTransport::send(QByteArray bytes)
{
    const int fd = m_socket->acquire();
    if (bytes.isEmpty()) {
        m_socket->release();
        co_return;
    }
    auto write = [socket = m_socket, fd, bytes] {
        struct Release {
            Socket& socket;
            ~Release() { socket.release(); }
        } release { *socket };
        qsizetype offset = 0;
        while (offset < bytes.size()) {
            // No SIGPIPE here: a peer that went away fails the write instead of ending the process.
            const ssize_t sent = ::send(fd, bytes.constData() + offset, size_t(bytes.size() - offset), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                throw closedError();
            offset += sent;
        }
        return true;
    };
    QCoro::Task<bool> sending = Async::onOwnThread(std::move(write));
    co_await std::move(sending);
}

QCoro::Task<QByteArray> SocketTransport::receive(qsizetype count)
{
    const int fd = m_socket->acquire();
    if (count <= 0) {
        m_socket->release();
        co_return QByteArray();
    }
    auto read = [socket = m_socket, fd, count] {
        struct Release {
            Socket& socket;
            ~Release() { socket.release(); }
        } release { *socket };
        QByteArray buffer(count, '\0');
        qsizetype offset = 0;
        while (offset < count) {
            const ssize_t received = ::recv(fd, buffer.data() + offset, size_t(count - offset), 0);
            if (received < 0 && errno == EINTR)
                continue;
            if (received <= 0)
                throw closedError();
            offset += received;
        }
        return buffer;
    };
    QCoro::Task<QByteArray> receiving = Async::onOwnThread(std::move(read));
    co_return co_await std::move(receiving);
}

void SocketTransport::close() { m_socket->close(); }

int SocketTransport::descriptor() const { return m_socket->fd(); }

} // namespace tandrel
