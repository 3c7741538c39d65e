/*
 * Runs AppleTVTransport over real loopback sockets, against a fake Apple TV for the byte stream
 * and against dead ends for the ways a start can fail. A transport gets its address from a
 * callback passed to start, along with a limit in seconds. The tests await its tasks one after
 * another, and the failure cases compare the error that ended the task.
 */
#include "MacBridge/AppleTV/AppleTVTransport.h"

#include "FakeAppleTV/FakeAppleTV.h"
#include "MacKit/Companion/CompanionFailure.h"
#include "support/Await.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tandrel;

namespace {

// The port is captured by value, so the callback stays valid after this function returns; the stop
// token is ignored because the answer is immediate.
AppleTVTransport::Locate at(quint16 port)
{
    return [port](std::stop_token) { return LocalServiceAddress { "127.0.0.1", port }; };
}

// A listener on 127.0.0.1 with a backlog of 0 whose queue two connections already fill, so a
// further connect stays in progress: the kernel drops its handshake.
class FullListener {
public:
    FullListener()
    {
        // Nothing accepts from this socket, so the places taken in its queue are not given back
        // while the object lives.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 0);
        // The bind asked for port 0, which lets the kernel choose a free one. This call writes the
        // choice back into address, which the clients below then connect to.
        socklen_t size = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        for (int& client : m_clients) {
            // Non-blocking, because a connect that gets no answer would otherwise hang the
            // constructor. The pause after the loop gives the handshakes time to fill the queue.
            client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        ::usleep(100'000);
    }
    ~FullListener()
    {
        for (const int client : m_clients)
            ::close(client);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener;
    int m_clients[2];
    quint16 m_port = 0;
};

// The port is read while the server listens, and the server is destroyed on return, so a connect
// to that port is then refused.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace

TEST(AppleTVTransport, carriesBytesBothWays)
{
    fake::FakeAppleTV appleTV;
    AppleTVTransport transport;
    awaitTask(transport.start(at(appleTV.port()), 5));
    // A connect can finish in the kernel before the other side has accepted it, so the test waits
    // until the fake has its end before using it.
    ASSERT_TRUE(appleTV.waitForConnection());
    awaitTask(transport.send(QByteArray::fromHex("08000000")));
    ASSERT_TRUE(appleTV.waitForFrames(1));
    appleTV.sendRaw("abcdef");
    // One write of six bytes is read as four and then two: what a read leaves over must be kept
    // for the next one.
    EXPECT_EQ(awaitTask(transport.receive(4)), "abcd");
    EXPECT_EQ(awaitTask(transport.receive(2)), "ef");
    // Nothing is left to read here, so a read of zero bytes has to finish without waiting for
    // data.
    EXPECT_EQ(awaitTask(transport.receive(0)), "");
    transport.close();
}

TEST(AppleTVTransport, thePeerClosingMidFrameEndsTheRead)
{
    fake::FakeAppleTV appleTV;
    AppleTVTransport transport;
    awaitTask(transport.start(at(appleTV.port()), 5));
    ASSERT_TRUE(appleTV.waitForConnection());
    appleTV.sendRaw(QByteArray::fromHex("080010") + "abc");
    appleTV.closeConnection();
    // Six bytes arrive and 20 are asked for, so the read must end in an error and not hand back
    // the short data.
    EXPECT_EQ(failure(transport.receive(20)), CompanionError::unreachable("The Apple TV closed the connection."));
}

TEST(AppleTVTransport, saysWhyAStartFailed)
{
    AppleTVTransport refused;
    EXPECT_EQ(failure(refused.start(at(closedPort()), 5)),
        CompanionError::unreachable("Could not connect to the Apple TV (Connection refused)."));

    AppleTVTransport unresolved;
    // The locator finds no address, so the start fails before any connect. The text between the
    // opening parenthesis and the closing advice is left unchecked.
    const CompanionError error = failure(unresolved.start([](std::stop_token) { return std::optional<LocalServiceAddress>(); }, 5));
    EXPECT_EQ(error.kind(), CompanionError::Kind::unreachable);
    EXPECT_TRUE(error.text().startsWith("Could not reach the Apple TV (")) << error.what();
    EXPECT_TRUE(error.text().endsWith("It must be on and on the same network as this Mac, and Tandrel must be allowed "
                                      "under System Settings, Privacy & Security, Local Network."));
}

// A connect that the network never answers: only the time limit, or close, ends the start. Were the
// connect blocking, the start would wait for the kernel's own time-out, about two minutes.
TEST(AppleTVTransport, theTimeLimitOrCloseEndsAWaitingStartAtOnce)
{
    FullListener listener;
    QElapsedTimer clock;
    clock.start();
    AppleTVTransport timedOut;
    // The limit is 0.3 seconds while the clock counts milliseconds; 5000 leaves room for a slow
    // machine.
    EXPECT_EQ(failure(timedOut.start(at(listener.port()), 0.3)), CompanionError::timedOut("connecting"));
    EXPECT_LT(clock.elapsed(), 5000);

    AppleTVTransport closed;
    // The timer fires from the event loop while the start below is being awaited, so close reaches
    // a connect already under way.
    QTimer::singleShot(200, [&closed] { closed.close(); });
    clock.restart();
    // With a limit of 60 seconds, an end within 5 seconds can only come from the close.
    EXPECT_EQ(failure(closed.start(at(listener.port()), 60)),
        CompanionError::unreachable("The connection to the Apple TV was closed."));
    EXPECT_LT(clock.elapsed(), 5000);
}
