#include "DeviceBridge/Cloud/NetworkTransport.h"

#include "support/Await.h"
#include "support/TestCertificates.h"
#include "support/TestService.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

HTTPRequest get(const QUrl& url)
{
    HTTPRequest request;
    request.url = url;
    return request;
}

} // namespace

TEST(NetworkTransport, SendsTheRequestAsGivenAndReturnsAnyStatusWithItsBody)
{
    TestService service;
    service.on("POST", "/echo", [](const RecordedRequest& request) { return Reply { 201, "got " + request.body, {} }; });
    service.on("GET", "/missing", Reply::json(404, R"({"error":"gone"})"));
    NetworkTransport transport;

    HTTPRequest post;
    post.url = service.url("/echo");
    post.method = "POST";
    post.headers = { { "Accept", "application/json" }, { "X-Extra", "1" } };
    post.body = "{\"a\":1}";
    const HTTPResponse created = awaitTask(transport.send(post));
    EXPECT_EQ(created.status, 201);
    EXPECT_EQ(created.body, "got {\"a\":1}");
    ASSERT_EQ(service.requests().size(), 1u);
    const RecordedRequest& seen = service.requests().front();
    EXPECT_EQ(seen.line, "POST /echo HTTP/1.1");
    EXPECT_EQ(seen.header("accept"), "application/json");
    EXPECT_EQ(seen.header("X-Extra"), "1");

    const HTTPResponse missing = awaitTask(transport.send(get(service.url("/missing"))));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, R"({"error":"gone"})");
}

TEST(NetworkTransport, TrustsTheSystemAndSslCertFileAndNothingElse)
{
    TestService trusted;
    trusted.on("GET", "/", Reply { 200, "ok", {} });
    TestService stranger(TestService::Authority::untrusted);
    stranger.on("GET", "/", Reply { 200, "ok", {} });
    NetworkTransport transport;

    EXPECT_EQ(awaitTask(transport.send(get(trusted.url()))).status, 200);
    EXPECT_THROW(awaitTask(transport.send(get(stranger.url()))), TransportError);

    qunsetenv("SSL_CERT_FILE");
    EXPECT_THROW(awaitTask(NetworkTransport().send(get(trusted.url()))), TransportError)
        << "the test authority is trusted only through SSL_CERT_FILE";
    TestCertificates::trust();
    EXPECT_EQ(awaitTask(NetworkTransport().send(get(trusted.url()))).status, 200);
}

TEST(NetworkTransport, FollowsRedirectsOnlyWithinTheOrigin)
{
    TestService service;
    TestService elsewhere;
    service.on("GET", "/old", Reply { 307, {}, { { "Location", service.url("/new").toEncoded() } } });
    service.on("GET", "/new", Reply { 200, "moved", {} });
    service.on("GET", "/away", Reply { 302, "not here", { { "Location", elsewhere.url("/steal").toEncoded() } } });
    elsewhere.on("GET", "/steal", Reply { 200, "stolen", {} });
    NetworkTransport transport;

    HTTPRequest withToken = get(service.url("/old"));
    withToken.headers = { { "Authorization", "Bearer secret" } };
    const HTTPResponse moved = awaitTask(transport.send(withToken));
    EXPECT_EQ(moved.status, 200);
    EXPECT_EQ(moved.body, "moved");
    EXPECT_EQ(service.requests("/new").at(0).header("Authorization"), "Bearer secret");

    withToken.url = service.url("/away");
    const HTTPResponse away = awaitTask(transport.send(withToken));
    EXPECT_EQ(away.status, 302);
    EXPECT_TRUE(elsewhere.requests().empty()) << "the token must not go to another origin";
}

TEST(NetworkTransport, NoConnectionIsATransportError)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    NetworkTransport transport;
    EXPECT_THROW(awaitTask(transport.send(get(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(port))))),
                 TransportError);
}
