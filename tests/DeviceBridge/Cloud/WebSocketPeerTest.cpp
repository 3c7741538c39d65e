/*
 * Checks the test peer itself against Qt's QWebSocket, an independent client, so that the
 * WebSocketClient tests do not rest on two ends sharing the same mistake. One socket goes through
 * hello, echo, ping and close; a second one meets a refused upgrade.
 */
#include "support/WebSocketPeer.h"

#include "DeviceBridge/Cloud/TLSConfiguration.h"
#include "support/TestService.h"

#include <QWebSocket>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

QUrl socketURL(const TestService& service)
{
    QUrl url = service.url(QStringLiteral("/device/ws"));
    url.setScheme(QStringLiteral("wss"));
    return url;
}

} // namespace

// The live link's peer shares the REST service's port, and Qt's own WebSocket client speaks with it.
TEST(WebSocketPeer, ServesTheLinkBesideTheRESTCalls)
{
    TestService service;
    WebSocketPeer peer(service);
    // Installed before the socket opens, so the first text already finds its handler.
    peer.onText([&peer](WebSocketPeer::Link&, const QByteArray& text) { peer.sendText("echo " + text); });

    QWebSocket socket;
    socket.setSslConfiguration(TLSConfiguration::standard());
    QStringList received;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) { received << text; });
    bool ponged = false;
    QObject::connect(&socket, &QWebSocket::pong, [&] { ponged = true; });
    // Sending waits for connected, as there is no link to write to earlier.
    QObject::connect(&socket, &QWebSocket::connected, [&] {
        socket.sendTextMessage(QStringLiteral("{\"type\":\"hello\"}"));
        socket.ping();
    });
    socket.open(socketURL(service));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return received.size() == 1 && ponged; }));
    EXPECT_EQ(received.front(), "echo {\"type\":\"hello\"}");
    EXPECT_EQ(peer.last().texts, std::vector<QByteArray> { "{\"type\":\"hello\"}" });
    EXPECT_EQ(service.requests("/device/ws").size(), 1u);

    socket.close(QWebSocketProtocol::CloseCodeGoingAway);
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return peer.last().closed; }));
    // The peer records the code the client sent: going away is 1001.
    EXPECT_EQ(peer.last().closeCodes, std::vector<int> { 1001 });

    // Affects upgrades from here on, so the first link had to be finished before.
    peer.refuseUpgrades(401);
    QWebSocket refused;
    refused.setSslConfiguration(TLSConfiguration::standard());
    QString error;
    // In QWebSocket, error names both a signal and a getter, so the overload has to be picked by
    // its argument.
    QObject::connect(&refused, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), [&] { error = refused.errorString(); });
    refused.open(socketURL(service));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !error.isEmpty(); }));
    EXPECT_EQ(peer.upgradesRefused(), 1);
    EXPECT_TRUE(error.contains(QStringLiteral("401"))) << error.toStdString();
}
