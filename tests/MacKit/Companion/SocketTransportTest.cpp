/*
 * Drives SocketTransport over real loopback sockets, mostly against a fake Apple TV. The first two
 * tests connect by themselves and count the process's open descriptors to show that no socket is
 * left behind. The fixture tests start from an accepted connection and cover the ways it can end:
 * closed by this side, closed by the peer, or closed and its descriptor number taken by a new
 * socket.
 */
#include "MacKit/Companion/SocketTransport.h"

#include "Await.h"
#include "CompanionFailure.h"
#include "FakeAppleTV/FakeAppleTV.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <csignal>

using namespace tandrel;

namespace {

const CompanionError closed = CompanionError::unreachable("The connection to the Apple TV closed.");

// Counts this process's descriptors through Linux's /proc. Sockets are neither regular files nor
// folders, so they are listed only because of QDir::System. Only the difference between two counts
// means something.
int openDescriptors() { return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size()); }

// Lets the system pick a free port and reads it while the server still listens. The server is
// destroyed on return, so a later connect to the port is refused.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

SocketTransport::Address address(int family, const char* numeric, quint16 port)
{
    SocketTransport::Address a;
    a.family = family;
    a.socketType = SOCK_STREAM;
    if (family == AF_INET6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&a.address);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        inet_pton(AF_INET6, numeric, &in6->sin6_addr);
        a.length = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&a.address);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        inet_pton(AF_INET, numeric, &in4->sin_addr);
        a.length = sizeof(sockaddr_in);
    }
    return a;
}

class SocketTransportTest : public testing::Test {
protected:
    void SetUp() override
    {
        transport = awaitTask(SocketTransport::connect("127.0.0.1", appleTV.port()));
        ASSERT_TRUE(appleTV.waitForConnection());
    }

    fake::FakeAppleTV appleTV;
    std::shared_ptr<SocketTransport> transport;
};

} // namespace

TEST(SocketTransport, saysWhichHostItCouldNotReach)
{
    const int before = openDescriptors();
    const struct {
        const char* name;
        QString host;
        quint16 port;
        QString text;
    } cases[] = {
        { "no such name", "nothing.invalid", 1, "Could not find nothing.invalid on the network." },
        { "nobody listens", "127.0.0.1", closedPort(), "Could not connect to 127.0.0.1." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(SocketTransport::connect(c.host, c.port)), CompanionError::unreachable(c.text));
    }
    EXPECT_EQ(openDescriptors(), before);
}

TEST(SocketTransport, triesTheAddressesInOrderAndClosesTheRefusedSocket)
{
    fake::FakeAppleTV appleTV;
    const quint16 port = appleTV.port();
    const int before = openDescriptors();
    std::vector<QString> asked;
    // The third argument replaces the name lookup and returns two addresses. The test relies on
    // ::1 refusing the port, so that the second address is the one that connects.
    const auto transport = awaitTask(SocketTransport::connect("appletv.test", port, [&](const QString& host, quint16) {
        asked.push_back(host);
        return std::vector { address(AF_INET6, "::1", port), address(AF_INET, "127.0.0.1", port) };
    }));
    ASSERT_TRUE(appleTV.waitForConnection());
    EXPECT_EQ(asked, std::vector<QString> { "appletv.test" });
    // Ours and the fake's end of the one connection; the socket ::1 refused is gone.
    EXPECT_EQ(openDescriptors(), before + 2);
    awaitTask(transport->send(QByteArray::fromHex("01000000")));
    EXPECT_TRUE(appleTV.waitForFrames(1));
}

TEST_F(SocketTransportTest, closeEndsABlockedReadAtOnce)
{
    auto reading = transport->receive(4);
    // The delay gives the read time to block. The fake sends nothing, so only close can end it.
    QTimer::singleShot(50, [this] { transport->close(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failure(std::move(reading)), closed);
    EXPECT_LT(clock.elapsed(), 2000);
    transport->close();
    EXPECT_EQ(failure(transport->receive(4)), closed);
}

TEST_F(SocketTransportTest, thePeerClosingMidFrameFailsTheRead)
{
    // Two of the four bytes asked for arrive before the close. The read must fail instead of
    // handing back the short piece.
    appleTV.sendRaw(QByteArray::fromHex("0800"));
    appleTV.closeConnection();
    EXPECT_EQ(failure(transport->receive(4)), closed);
    // Nothing to move: these need no system call, so they still succeed.
    EXPECT_TRUE(awaitTask(transport->receive(0)).isEmpty());
    awaitTask(transport->send({}));
}

// Without MSG_NOSIGNAL the write to a peer that went away raises SIGPIPE, which ends the process.
TEST_F(SocketTransportTest, aWriteAfterThePeerClosedFailsAndTheProcessLivesOn)
{
    appleTV.closeConnection();
    // Sets the default action, which ends the process, so an inherited setting that ignores
    // SIGPIPE can't hide a raised signal.
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    std::optional<CompanionError> error;
    // The first writes after the close can still succeed, because the kernel accepts them before
    // it learns that the peer is gone. The loop sends up to 200 × 64 KiB = 12.5 MiB until one
    // fails.
    for (int attempt = 0; attempt < 200 && !error; ++attempt) {
        try {
            awaitTask(transport->send(QByteArray(65536, 'x')));
        } catch (const CompanionError& e) {
            error = e;
        }
    }
    std::signal(SIGPIPE, previous);
    EXPECT_EQ(error, closed);
}

// A call after close must not reach whatever socket took the old descriptor number.
TEST_F(SocketTransportTest, aCallAfterCloseReachesNoOtherSocket)
{
    fake::FakeAppleTV other;
    const int number = transport->descriptor();
    transport->close();
    const auto next = awaitTask(SocketTransport::connect("127.0.0.1", other.port()));
    ASSERT_TRUE(other.waitForConnection());
    // POSIX hands out the lowest free number, so the new socket normally gets the one just freed.
    // Without that reuse the checks below would prove nothing.
    ASSERT_EQ(next->descriptor(), number) << "the new socket did not take the old number";

    // A byte waits on the new socket: a late read that reached it would take it instead of failing.
    other.sendRaw("z");
    EXPECT_EQ(failure(transport->send(QByteArray::fromHex("08000000"))), closed);
    EXPECT_EQ(failure(transport->receive(1)), closed);
    // The result is ignored: the wait only gives a stray write time to arrive before received is
    // checked.
    other.waitForFrames(1, 200);
    EXPECT_TRUE(other.received().isEmpty());
    // The new socket itself still has its byte and still works.
    EXPECT_EQ(awaitTask(next->receive(1)), "z");
    awaitTask(next->send(QByteArray::fromHex("08000000")));
    EXPECT_TRUE(other.waitForFrames(1));
}
