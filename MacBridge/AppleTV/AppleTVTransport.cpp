/*
 * Carries a byte stream to an Apple TV over a TCP socket, with the blocking work done on other
 * threads. Starting locates the service, resolves it, tries its addresses in turn and stores the
 * first descriptor that connects; sending and receiving then loop on that descriptor until the
 * whole count is done. They share one socket object, held by shared_ptr, whose closed flag is set
 * once and never cleared. Closing writes to an eventfd that the polls also watch and requests a
 * stop of the locating step.
 */
#include "MacBridge/AppleTV/AppleTVTransport.h"

#include "DeviceBridge/Async/OneShot.h"
#include "DeviceBridge/Async/Worker.h"
#include "MacBridge/AppleTV/LockedBox.h"
#include "MacBridge/AppleTV/Once.h"
#include "MacKit/Companion/WithTimeout.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tandrel {

namespace {

QString systemText(int error) { return QString::fromStdString(std::generic_category().message(error)); }

CompanionError waiting(const QString& reason)
{
    return CompanionError::unreachable(QStringLiteral(
        "Could not reach the Apple TV (%1). It must be on and on the same network as this Mac, and Tandrel must be "
        "allowed under System Settings, Privacy & Security, Local Network.").arg(reason));
}
CompanionError failed(int error)
{
    return CompanionError::unreachable(QStringLiteral("Could not connect to the Apple TV (%1).").arg(systemText(error)));
}
CompanionError cancelled() { return CompanionError::unreachable(QStringLiteral("The connection to the Apple TV was closed.")); }
CompanionError ended() { return CompanionError::unreachable(QStringLiteral("The Apple TV closed the connection.")); }
CompanionError broke(int error)
{
    return CompanionError::unreachable(QStringLiteral("The connection to the Apple TV broke (%1).").arg(systemText(error)));
}

// A network that cannot be reached is the waiting row; anything else, a refusal above all, failed.
bool isUnreachable(int error)
{
    return error == ENETUNREACH || error == EHOSTUNREACH || error == ENETDOWN || error == EHOSTDOWN || error == ETIMEDOUT;
}

} // namespace

// The descriptor, the wake-up every wait also watches, and who is using them. The descriptors are
// released only once no call uses them, so a number cannot be reused under a call still in flight.
class AppleTVTransport::Socket {
public:
    Socket()
        : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }

    struct Use {
        std::shared_ptr<Socket> socket;
        int fd;
        ~Use() { socket->release(); }
    };
    // None once closed.
    static std::optional<Use> acquire(const std::shared_ptr<Socket>& socket)
    {
        // -2 stands for closed because -1 is a valid answer here: connect() acquires the socket
        // before adopt() has stored any descriptor.
        const int fd = socket->m_state.with([](State& state) {
            if (state.closed)
                return -2;
            ++state.users;
            return state.fd;
        });
        if (fd == -2)
            return std::nullopt;
        return Use { socket, fd };
    }

    // Waits until fd is ready for events; false when the socket was closed first.
    bool wait(int fd, short events) const
    {
        pollfd fds[] = { { fd, events, 0 }, { m_wake, POLLIN, 0 } };
        for (;;) {
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            // The wake-up wins even when fd is ready too. POLLERR or POLLHUP on fd also counts as
            // ready, so the caller's next system call is what reports the error.
            return !(fds[1].revents & POLLIN) && ready > 0;
        }
    }

    // Adopts the connected descriptor; false (and closes it) when the socket was closed meanwhile.
    bool adopt(int fd)
    {
        // Testing closed and storing fd are one step: a close() that came first saw fd as -1 and
        // could not shut this descriptor down, so it is closed here instead.
        const bool taken = m_state.with([fd](State& state) {
            if (state.closed)
                return false;
            state.fd = fd;
            return true;
        });
        if (!taken)
            ::close(fd);
        return taken;
    }

    // A failure of the start; a connection that waits for the network is given up.
    struct Failure {
        CompanionError error;
        bool waits;
    };
    // Connects without blocking on the connect itself: the poll also watches the wake-up.
    static void connect(const std::shared_ptr<Socket>& socket, const Locate& locate);

    void onClose(std::function<void()> callback) { m_state.with([&](State& state) { state.onClose = std::move(callback); }); }

    std::stop_token stopToken() const { return m_stop.get_token(); }

    void close()
    {
        // Taken out under the lock but called after it, because the callback resumes the wait in
        // start(), which leads to another onClose() on the same state. A repeated close() leaves
        // it empty and calls nothing.
        std::function<void()> callback;
        m_state.with([&](State& state) {
            if (state.closed)
                return;
            state.closed = true;
            callback = std::move(state.onClose);
            if (state.fd >= 0)
                ::shutdown(state.fd, SHUT_RDWR);
            const quint64 one = 1;
            [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
            closeIfUnused(state);
        });
        m_stop.request_stop();
        if (callback)
            callback();
    }

private:
    struct State {
        int fd = -1;
        bool closed = false;
        int users = 0;
        std::function<void()> onClose;
    };

    void release()
    {
        m_state.with([this](State& state) {
            --state.users;
            closeIfUnused(state);
        });
    }
    void closeIfUnused(State& state)
    {
        if (!state.closed || state.users > 0)
            return;
        if (state.fd >= 0)
            ::close(std::exchange(state.fd, -1));
        if (m_wake >= 0)
            ::close(std::exchange(m_wake, -1));
    }

    int m_wake;
    std::stop_source m_stop;
    LockedBox<State> m_state;
};

void AppleTVTransport::Socket::connect(const std::shared_ptr<Socket>& socket, const Locate& locate)
{
    const auto use = acquire(socket);
    if (!use)
        throw Failure { cancelled(), false };
    const std::optional<LocalServiceAddress> where = locate(socket->stopToken());
    // Tested before the result: a stopped search may come back empty, and that must be reported as
    // a close, not as a device that was not found.
    if (socket->stopToken().stop_requested())
        throw Failure { cancelled(), false };
    if (!where)
        throw Failure { waiting(QString::fromLatin1(::gai_strerror(EAI_NONAME))), true };

    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int resolved = ::getaddrinfo(where->host.toUtf8().constData(), QByteArray::number(where->port).constData(), &hints, &list);
    if (resolved != 0)
        throw Failure { waiting(QString::fromLatin1(::gai_strerror(resolved))), true };
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(list, ::freeaddrinfo);

    // Reported when no entry sets another error. Only the last failure decides the kind: a refusal
    // followed by ENETUNREACH gives the waiting text, the reverse order gives failed().
    int lastError = ECONNREFUSED;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        // Non-blocking for the descriptor's whole life, which is why connect() may answer
        // EINPROGRESS here and why send() and receive() must handle EAGAIN.
        const int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        int error = 0;
        if (::connect(fd, entry->ai_addr, entry->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                if (!socket->wait(fd, POLLOUT)) {
                    ::close(fd);
                    throw Failure { cancelled(), false };
                }
                // Writable only means the attempt is over. SO_ERROR tells how it ended: 0 for
                // connected, otherwise an errno such as ECONNREFUSED, which moves the loop to the
                // next address.
                socklen_t size = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            }
        }
        if (error == 0) {
            if (!socket->adopt(fd))
                throw Failure { cancelled(), false };
            return;
        }
        ::close(fd);
        lastError = error;
    }
    if (isUnreachable(lastError))
        throw Failure { waiting(systemText(lastError)), true };
    throw Failure { failed(lastError), false };
}


AppleTVTransport::AppleTVTransport()
    : m_socket(std::make_shared<Socket>())
{
}

AppleTVTransport::~AppleTVTransport() { m_socket->close(); }

QCoro::Task<void> AppleTVTransport::start(Locate locate, double timeout)
{
    std::shared_ptr<Socket> socket = m_socket;
    auto connecting = [socket, locate]() -> QCoro::Task<bool> {
        // The connect thread and close() race to end the wait; only the first counts.
        auto once = std::make_shared<Once>();
        OneShot<std::exception_ptr> done;
        // Registered before the thread starts, so that a close() during the connect ends the wait.
        // If the socket was closed even earlier, the callback never runs, but Socket::connect()
        // then throws at acquire() and the thread ends the wait.
        socket->onClose([once, done]() mutable {
            if (once->first())
                done.resume(std::make_exception_ptr(cancelled()));
        });
        std::thread([socket, locate, once, done]() mutable {
            try {
                Socket::connect(socket, locate);
                if (once->first())
                    done.resume(nullptr);
            } catch (const Socket::Failure& failure) {
                if (once->first())
                    done.resume(std::make_exception_ptr(failure.error));
                // Comes after the result is delivered: closing first would run the callback, which
                // would claim once, and the caller would get the cancelled text instead of the
                // reason.
                if (failure.waits)
                    socket->close();
            }
        }).detach();
        const std::optional<std::exception_ptr> outcome = co_await done;
        socket->onClose({});
        if (outcome && *outcome)
            std::rethrow_exception(*outcome);
        co_return true;
    };
    // Closing sets the stop token and the wake-up, so a locate in progress and a poll on a pending
    // connect are both told to end. The blocking getaddrinfo watches neither; a close during it
    // shows at the next wait() or adopt().
    std::function<void()> giveUp = [socket] { socket->close(); };
    QCoro::Task<bool> timed = withTimeout(timeout, QStringLiteral("connecting"), std::move(giveUp), std::move(connecting));
    co_await std::move(timed);
}

// Nothing here orders overlapping sends, so await one before the next or their bytes can mix. An
// empty array succeeds on an open socket and throws on a closed one.
QCoro::Task<void> AppleTVTransport::send(QByteArray bytes)
{
    auto write = [socket = m_socket, bytes] {
        const auto use = Socket::acquire(socket);
        if (!use)
            throw broke(ECANCELED);
        qsizetype offset = 0;
        while (offset < bytes.size()) {
            // May take only part: of 10 bytes, 6 sent moves offset to 6 and the next call offers
            // 4. MSG_NOSIGNAL turns a write to a broken connection into EPIPE instead of a
            // process-ending SIGPIPE.
            const ssize_t sent = ::send(use->fd, bytes.constData() + offset, size_t(bytes.size() - offset), MSG_NOSIGNAL);
            if (sent >= 0) {
                offset += sent;
                continue;
            }
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                throw broke(errno);
            if (!socket->wait(use->fd, POLLOUT))
                throw broke(ECANCELED);
        }
        return true;
    };
    QCoro::Task<bool> sending = Async::onOwnThread(std::move(write));
    co_await std::move(sending);
}

QCoro::Task<QByteArray> AppleTVTransport::receive(qsizetype count)
{
    // Answers before touching the socket, so this succeeds even after close().
    if (count <= 0)
        co_return QByteArray();
    // One read at a time for what is still missing, so nothing of the next frame is taken.
    auto read = [socket = m_socket, count] {
        const auto use = Socket::acquire(socket);
        if (!use)
            throw broke(ECANCELED);
        QByteArray buffer(count, '\0');
        qsizetype offset = 0;
        while (offset < count) {
            const ssize_t received = ::recv(use->fd, buffer.data() + offset, size_t(count - offset), 0);
            if (received > 0) {
                offset += received;
                continue;
            }
            // The stream ended before count bytes came. What was read is dropped: 4 of 10 bytes
            // followed by the end throws, and the 4 are not returned.
            if (received == 0)
                throw ended();
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                throw broke(errno);
            if (!socket->wait(use->fd, POLLIN))
                throw broke(ECANCELED);
        }
        return buffer;
    };
    QCoro::Task<QByteArray> receiving = Async::onOwnThread(std::move(read));
    co_return co_await std::move(receiving);
}

// Final: closed is never cleared, so connecting again takes a new AppleTVTransport. Repeated calls
// do nothing more.
void AppleTVTransport::close() { m_socket->close(); }

} // namespace tandrel
