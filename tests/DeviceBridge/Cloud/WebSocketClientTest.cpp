/*
 * Drives WebSocketClient over TLS against a scripted peer and checks the upgrade, the frames it
 * sends, the messages it hands over and the close codes it answers with. The peer shares its port
 * with TestService, which records the upgrade request, while the peer records what arrives on each
 * link. Client signals feed counters and lists, and the tests wait on these with waitUntil before
 * asserting, because the traffic is asynchronous. Table-driven tests open a new client for each
 * case, since a faulty answer or frame ends the socket.
 */
#include "DeviceBridge/Cloud/WebSocketClient.h"

#include "support/TestService.h"
#include "support/WebSocketPeer.h"

#include <QCryptographicHash>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The largest message, in bytes, that most clients here accept; the size cases are built around
// it.
constexpr qint64 cap = 1000;

// The code travels as two bytes, high byte first: 4000 is 0x0fa0, so the payload is 0x0f 0xa0.
QByteArray closeFrame(quint16 code)
{
    const char payload[] = { char(code >> 8), char(code & 0xff) };
    return WebSocketPeer::frame(0x8, QByteArray(payload, 2));
}

// A client of the test peer over TLS that records what it hands over.
class WebSocketClientTest : public testing::Test {
protected:
    // Connected before any open(), so that no early signal is missed.
    WebSocketClientTest()
    {
        QObject::connect(&client, &WebSocketClient::opened, [this] { ++opened; });
        QObject::connect(&client, &WebSocketClient::textReceived, [this](const QByteArray& text) { texts.push_back(text); });
        QObject::connect(&client, &WebSocketClient::binaryReceived,
                         [this](const QByteArray& bytes) { binaries.push_back(bytes); });
        QObject::connect(&client, &WebSocketClient::pong, [this](const QByteArray& payload) { pongs.push_back(payload); });
        QObject::connect(&client, &WebSocketClient::ended, [this] { ++ended; });
    }

    QNetworkRequest request() const
    {
        QUrl url = service.url(QStringLiteral("/device/ws"));
        // The scheme is changed because the service hands out its address for REST calls, while
        // the socket is opened as wss on the same host and port.
        url.setScheme(QStringLiteral("wss"));
        url.setQuery(QStringLiteral("v=1"));
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer device-token");
        return request;
    }

    bool open()
    {
        client.open(request());
        // Waits for both ends: the client may report opened before the peer has listed its link,
        // and peer.last() needs that link. False means the wait ran out.
        return WebSocketPeer::waitUntil([&] { return opened == 1 && !peer.links().empty(); });
    }

    // The order matters: the peer is constructed from the service, so the service has to be
    // declared first.
    TestService service;
    WebSocketPeer peer { service };
    WebSocketClient client { cap };
    int opened = 0;
    int ended = 0;
    std::vector<QByteArray> texts;
    std::vector<QByteArray> binaries;
    std::vector<QByteArray> pongs;
};

} // namespace

TEST_F(WebSocketClientTest, UpgradesWithTheRequestsHeadersAndSendsEveryFrameMasked)
{
    ASSERT_TRUE(open());
    const std::vector<RecordedRequest> upgrades = service.requests("/device/ws");
    ASSERT_EQ(upgrades.size(), 1u);
    const RecordedRequest& upgrade = upgrades.front();
    EXPECT_EQ(upgrade.line, "GET /device/ws?v=1 HTTP/1.1");
    // The port has to be part of Host because it is not the default one of the scheme.
    EXPECT_EQ(upgrade.header("Host"), "127.0.0.1:" + QByteArray::number(service.port()));
    EXPECT_EQ(upgrade.header("Upgrade"), "websocket");
    EXPECT_EQ(upgrade.header("Sec-WebSocket-Version"), "13");
    // The key is a base64 nonce that must decode to exactly 16 bytes; a missing header decodes to
    // zero bytes and fails here.
    EXPECT_EQ(QByteArray::fromBase64(upgrade.header("Sec-WebSocket-Key").value_or("")).size(), 16);
    EXPECT_EQ(upgrade.header("Authorization"), "Bearer device-token");

    // One length of each of the three encodings.
    const QByteArray texts[] = { "short", QByteArray(300, 'm'), QByteArray(70000, 'l') };
    // 5 bytes fit the 7-bit length, 300 need the 16-bit form and 70000 the 64-bit form. The last
    // is far above cap, which therefore limits what is received and not what is sent.
    for (const QByteArray& text : texts)
        EXPECT_TRUE(client.sendText(text));
    // Sent after the texts on the same ordered stream, so once its pong is back the peer has read
    // them as well and the lists can be compared without another wait.
    EXPECT_TRUE(client.ping("check 1"));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return pongs.size() == 1; }));
    EXPECT_EQ(pongs.front(), "check 1");
    EXPECT_EQ(peer.last().texts, std::vector<QByteArray>(std::begin(texts), std::end(texts)));
    EXPECT_EQ(peer.last().pings, 1);
    // The protocol requires a client to mask its frames, control frames included.
    EXPECT_EQ(peer.last().unmaskedFrames, 0);
}

TEST_F(WebSocketClientTest, AnAnswerThatIsNotAWebSocketsNeverOpens)
{
    const struct {
        const char* name;
        // Builds the raw reply from the accept value that would be right for this client's key, so
        // a case can spoil one part and keep the rest correct.
        std::function<QByteArray(const QByteArray&)> answer;
        // The HTTP status of a plain refusal. It stays 0 when the reply was a 101 whose headers
        // did not hold up.
        int refusedStatus;
    } cases[] = {
        { "a refusal", [](const QByteArray&) { return QByteArray("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n"); }, 401 },
        { "a wrong accept value", [](const QByteArray& accept) {
             return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Accept: x" + accept + "\r\n\r\n";
         }, 0 },
        { "no accept value", [](const QByteArray&) {
             return QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
         }, 0 },
        { "another protocol", [](const QByteArray& accept) {
             return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Accept: " + accept + "\r\n\r\n";
         }, 0 },
        { "an extension nobody asked for", [](const QByteArray& accept) {
             return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: upgrade\r\n"
                    "Sec-WebSocket-Accept: " + accept + "\r\nSec-WebSocket-Extensions: permessage-deflate\r\n\r\n";
         }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before open(), since the peer answers as soon as the upgrade request arrives.
        peer.answerUpgrades(c.answer);
        WebSocketClient refused(cap);
        bool opened = false;
        bool ended = false;
        QObject::connect(&refused, &WebSocketClient::opened, [&] { opened = true; });
        QObject::connect(&refused, &WebSocketClient::ended, [&] { ended = true; });
        refused.open(request());
        ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return ended; }));
        // Checked after ended, when a late opened can no longer be confused with one still on its
        // way.
        EXPECT_FALSE(opened);
        EXPECT_EQ(refused.refusedStatus(), c.refusedStatus);
        EXPECT_FALSE(refused.sendText("late"));
    }
}

TEST_F(WebSocketClientTest, AHeaderWithALineBreakIsNeverSent)
{
    QNetworkRequest smuggling = request();
    // On the wire the line break would end this header and start a second one named X-Injected.
    smuggling.setRawHeader("X-App-Version", "1.0\r\nX-Injected: yes");
    client.open(smuggling);
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return ended == 1; }));
    EXPECT_EQ(opened, 0);
    // The loop also holds when no request reached the service at all; the client may end before it
    // connects.
    for (const RecordedRequest& request : service.requests())
        EXPECT_FALSE(request.header("X-Injected"));
}

TEST_F(WebSocketClientTest, AnUpgradeWithNoAnswerEndsAtItsTimeout)
{
    // A listener that accepts and never says a word, not even its side of TLS.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QNetworkRequest request(QUrl(QStringLiteral("wss://127.0.0.1:%1/device/ws").arg(silent.serverPort())));
    // 200 ms run out long before the 5000 ms the test waits, so the end comes from the client's
    // own timeout. As the listener never speaks TLS, that timeout has to cover the handshake too.
    request.setTransferTimeout(200);
    client.open(request);
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return ended == 1; }, 5000));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(client.errorString(), QStringLiteral("The upgrade timed out."));
}

TEST_F(WebSocketClientTest, AMessageArrivesWholeOverItsFragmentsWithControlFramesBetweenThem)
{
    ASSERT_TRUE(open());
    // "€" is three bytes, split over the first two fragments; the service's ping comes between them.
    const QByteArray euro = "\xe2\x82\xac";
    // The false marks a fragment with more to follow. The first ends in 0xe2, an incomplete
    // character, so the text cannot be judged or handed over fragment by fragment.
    peer.sendFrame(0x1, "price " + euro.left(1), false);
    peer.sendFrame(0x9, "are you there");
    peer.sendFrame(0x0, euro.mid(1) + " 5", false);
    // An empty final fragment is legal: it adds nothing and completes the message.
    peer.sendFrame(0x0, QByteArray(), true);
    // The length is given because the data starts with a zero byte, where a plain C string would
    // stop.
    peer.sendBinary(QByteArray("\x00\xff", 2));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return texts.size() == 1 && binaries.size() == 1; }));
    EXPECT_EQ(texts.front(), "price " + euro + " 5");
    EXPECT_EQ(binaries.front(), QByteArray("\x00\xff", 2));
    // Needs its own wait, since the messages can reach the client before its pong reaches the
    // peer.
    EXPECT_TRUE(WebSocketPeer::waitUntil([&] { return peer.last().pongs == 1; })) << "the ping is answered";
    EXPECT_TRUE(client.isOpen());
}

TEST_F(WebSocketClientTest, AFaultyFrameClosesWithItsCodeAndHandsNothingOver)
{
    // A function pointer drops default arguments, so the calls through this name pass the final
    // flag explicitly, unlike the one in closeFrame.
    const auto frame = WebSocketPeer::frame;
    const struct {
        const char* name;
        QByteArray bytes;
        // 1007 is for text that is not valid UTF-8, 1002 for a breach of the framing rules and
        // 1009 for a message that is too big. With cap at 1000, the single frame has 1001 bytes;
        // the two fragments have 501 each, so it is their sum of 1002 that goes over.
        int code;
    } cases[] = {
        { "a text that is not UTF-8", frame(0x1, "\xff\xfe", true), 1007 },
        { "an overlong form", frame(0x1, "\xc0\xaf", true), 1007 },
        { "a surrogate", frame(0x1, "\xed\xa0\x80", true), 1007 },
        { "a character cut off at the end", frame(0x1, "ok \xe2\x82", true), 1007 },
        { "a continuation of nothing", frame(0x0, "x", true), 1002 },
        { "a message inside another", frame(0x1, "a", false) + frame(0x1, "b", true), 1002 },
        { "a reserved bit", QByteArray("\xc1\x01x", 3), 1002 },
        { "an unknown opcode", frame(0x3, "x", true), 1002 },
        { "a masked frame", QByteArray("\x81\x81\x00\x00\x00\x00x", 7), 1002 },
        { "a fragmented ping", frame(0x9, "x", false), 1002 },
        { "a ping too long", frame(0x9, QByteArray(126, 'p'), true), 1002 },
        { "a close one byte long", frame(0x8, "x", true), 1002 },
        { "a close with a reserved code", closeFrame(1005), 1002 },
        { "one frame over the cap", frame(0x2, QByteArray(cap + 1, 'b'), true), 1009 },
        { "a message over the cap in two frames",
          frame(0x1, QByteArray(cap / 2 + 1, 't'), false) + frame(0x0, QByteArray(cap / 2 + 1, 't'), true), 1009 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebSocketClient faulty(cap);
        bool ended = false;
        int handedOver = 0;
        // A valid text follows the faulty bytes in the same write. It must not be handed over
        // either, so the client has to stop reading at the fault.
        QObject::connect(&faulty, &WebSocketClient::opened, [&] { peer.sendRaw(c.bytes + frame(0x1, "after", true)); });
        QObject::connect(&faulty, &WebSocketClient::textReceived, [&] { ++handedOver; });
        QObject::connect(&faulty, &WebSocketClient::binaryReceived, [&] { ++handedOver; });
        QObject::connect(&faulty, &WebSocketClient::ended, [&] { ended = true; });
        faulty.open(request());
        ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return ended; }));
        // The whole list is compared, so a second close frame would fail the case just as a wrong
        // code would.
        EXPECT_EQ(peer.last().closeCodes, std::vector<int> { c.code });
        EXPECT_EQ(handedOver, 0);
    }
}

TEST_F(WebSocketClientTest, EitherSidesCloseIsAnsweredAndEndsTheSocket)
{
    ASSERT_TRUE(open());
    peer.sendRaw(closeFrame(4000));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return ended == 1; }));
    EXPECT_EQ(peer.last().closeCodes, std::vector<int> { 4000 }) << "the answer repeats the service's code";
    // After the closing handshake sendText() reports failure instead of queueing the text.
    EXPECT_FALSE(client.sendText("late"));

    // A second client is needed because the first has ended; peer.last() then refers to the new
    // link.
    WebSocketClient leaving(cap);
    bool left = false;
    QObject::connect(&leaving, &WebSocketClient::opened, [&] { leaving.close(WebSocketClient::goingAway); });
    QObject::connect(&leaving, &WebSocketClient::ended, [&] { left = true; });
    leaving.open(request());
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return left; }));
    EXPECT_EQ(peer.last().closeCodes, std::vector<int> { 1001 });
}

// What a server may send, byte for byte, and what the client must make of it: each message handed
// over whole, or the close code it answers with (1005 stands for a close without a code).
TEST_F(WebSocketClientTest, ServerFramesGetTheAnswersTheProtocolRequires)
{
    const auto frame = WebSocketPeer::frame;
    // Large enough for the 65536-byte messages below, which the smaller cap would turn into 1009.
    constexpr qint64 bigCap = 70000;
    struct Case {
        std::string name;
        QByteArray bytes;
        std::vector<QByteArray> texts;
        std::vector<QByteArray> binaries;
        std::vector<int> closeCodes; // none: the socket stays open
    };
    std::vector<Case> cases;
    // The sizes sit on both sides of each change in length encoding: 125 is the last in 7 bits,
    // 126 the first in 16 bits, 65535 the last there and 65536 the first in 64 bits.
    for (const qsizetype size : { 0, 125, 126, 65535, 65536 }) {
        const QByteArray text(size, 't');
        const QByteArray binary(size, '\0');
        cases.push_back({ "text and binary of " + std::to_string(size) + " bytes",
                          frame(0x1, text, true) + frame(0x2, binary, true), { text }, { binary }, {} });
    }
    // A character split over two fragments at each of its bytes, with a ping and a pong between them.
    for (const QByteArray& character : { QByteArray("\xe2\x82\xac"), QByteArray("\xf0\x9f\x98\x80") }) {
        const QByteArray whole = "a" + character + "b";
        // The euro sign gives a 5-byte text split at 1 to 4, the 4-byte character a 6-byte text
        // split at 1 to 5. The first and last split fall between characters, the others inside
        // one. The unrequested pong must simply be ignored.
        for (qsizetype at = 1; at < whole.size(); ++at)
            cases.push_back({ "a text split at byte " + std::to_string(at) + " of " + whole.toHex().toStdString(),
                              frame(0x1, whole.left(at), false) + frame(0x9, "ping", true) + frame(0xA, "unasked", true)
                                  + frame(0x0, whole.mid(at), true),
                              { whole }, {}, {} });
    }
    // The first fragment ends in a possible start of a character; 0x28 in the second is no
    // continuation byte, so the fault shows only across the boundary.
    cases.push_back({ "invalid UTF-8 split over fragments",
                      frame(0x1, "ok \xf0\x9f", false) + frame(0x0, "\x28\x8c", true), {}, {}, { 1007 } });
    // An empty message still counts: one empty entry is expected, not none.
    cases.push_back({ "an empty fragmented message", frame(0x2, {}, false) + frame(0x0, {}, true), {}, { QByteArray() }, {} });
    // 0xa1 is the final bit 0x80, the reserved bit 0x20 and opcode 1. The next case uses 0x10
    // instead, giving 0x91.
    cases.push_back({ "the second reserved bit", QByteArray("\xa1\x01x", 3), {}, {}, { 1002 } });
    cases.push_back({ "the third reserved bit", QByteArray("\x91\x01x", 3), {}, {}, { 1002 } });
    cases.push_back({ "an unknown control opcode", frame(0xB, "x", true), {}, {}, { 1002 } });
    // Two bytes of code and 124 of reason make 126, one more than a control frame may carry.
    cases.push_back({ "a close too long", frame(0x8, "\x03\xe8" + QByteArray(124, 'r'), true), {}, {}, { 1002 } });
    cases.push_back({ "a fragmented close", frame(0x8, "\x03\xe8", false), {}, {}, { 1002 } });
    cases.push_back({ "a close without a code", frame(0x8, {}, true), {}, {}, { 1005 } });
    // The literal is split because a hex escape takes in as many hex digits as follow, and the d
    // of "done" is one.
    cases.push_back({ "a close with 1000 and a reason", frame(0x8, "\x03\xe8" "done", true), {}, {}, { 1000 } });
    // These codes may not appear in a close frame, so the answer is 1002 instead of an echo. 2999
    // and 5000 lie just outside the range 3000 to 4999, whose two ends are accepted in the next
    // loop.
    for (const int code : { 0, 999, 1004, 1006, 1012, 1015, 1016, 2000, 2999, 5000, 65535 })
        cases.push_back({ "a close with the code " + std::to_string(code), closeFrame(quint16(code)), {}, {}, { 1002 } });
    for (const int code : { 1001, 1003, 1007, 1011, 3000, 4999 })
        cases.push_back({ "a close with the code " + std::to_string(code), closeFrame(quint16(code)), {}, {}, { code } });
    cases.push_back({ "a close whose reason is not UTF-8", frame(0x8, "\x03\xe8\xff", true), {}, {}, { 1007 } });
    // The first close settles the matter: the text after it is not handed over, and a single 1000
    // is answered.
    cases.push_back({ "data after a close", closeFrame(1000) + frame(0x1, "late", true) + frame(0x9, "late", true), {}, {}, { 1000 } });
    // The length byte 0x7f announces eight more bytes, whose top bit must be zero. Breaking that
    // is a protocol error, 1002, and not an oversized message, 1009.
    cases.push_back({ "a length in 64 bits with its top bit set",
                      QByteArray("\x82\x7f\x80\x00\x00\x00\x00\x00\x00\x01", 10), {}, {}, { 1002 } });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This client and the lists below hide the fixture's members of the same names, so each
        // case starts empty.
        WebSocketClient client(bigCap);
        bool ended = false;
        std::vector<QByteArray> texts, binaries;
        const bool staysOpen = c.closeCodes.empty();
        QObject::connect(&client, &WebSocketClient::opened, [&] {
            // Where the socket should stay open there is no ended signal to wait for, so a text
            // "end" is sent behind the case's bytes. Frames are handled in order, so its arrival
            // shows that the earlier ones have been dealt with.
            peer.sendRaw(c.bytes + (staysOpen ? frame(0x1, "end", true) : QByteArray()));
        });
        QObject::connect(&client, &WebSocketClient::textReceived, [&](const QByteArray& text) { texts.push_back(text); });
        QObject::connect(&client, &WebSocketClient::binaryReceived, [&](const QByteArray& bytes) { binaries.push_back(bytes); });
        QObject::connect(&client, &WebSocketClient::ended, [&] { ended = true; });
        client.open(request());
        if (staysOpen) {
            ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !texts.empty() && texts.back() == "end"; }));
            // The marker is not part of the case and has to go before the lists are compared.
            texts.pop_back();
            EXPECT_TRUE(client.isOpen());
            EXPECT_TRUE(peer.last().closeCodes.empty());
        } else {
            ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return ended; }));
            EXPECT_EQ(peer.last().closeCodes, c.closeCodes);
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(binaries, c.binaries);
    }
}
