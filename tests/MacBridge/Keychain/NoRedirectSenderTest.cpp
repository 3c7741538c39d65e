/*
 * Sends real HTTPS requests from a NoRedirectSender to a TestService and compares each answer or
 * error with the requests the service recorded. A test first registers a reply or a socket handler
 * for a path, then sends, then reads the record, which shows what really went over the wire. The
 * password tests share a fixture that also hands error messages to a leak search, whose findings
 * fail the test in TearDown.
 */
#include "MacBridge/Keychain/NoRedirectSender.h"

#include "MacKit/Safari/PasswordForms.h"
#include "support/Await.h"
#include "support/LeakSearch.h"
#include "support/TestService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using tandrel::test::LeakSearch;
using tandrel::test::Reply;
using tandrel::test::TestService;

namespace {

// Limit on the kept body bytes, 1,048,576, for the tests that aren't about truncation.
constexpr qint64 keepAll = 1 << 20;

HTTPRequest get(const QUrl& url)
{
    HTTPRequest request;
    request.url = url;
    return request;
}

TEST(NoRedirectSenderTest, ARedirectComesBackAndItsTargetIsNeverAsked)
{
    TestService service;
    // The target is absolute and on the same service, so a sender that followed it would succeed
    // and leave a request for /elsewhere in the record.
    service.on("GET", "/login", Reply { 302, "moved", { { "Location", service.url(u"/elsewhere"_s).toEncoded() } } });
    service.on("GET", "/elsewhere", Reply { 200, "here", {} });
    NoRedirectSender sender;
    const HTTPSending::Answer answer = awaitTask(sender.send(get(service.url(u"/login"_s)), keepAll));
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(answer.headers.at(u"Location"_s), service.url(u"/elsewhere"_s).toString());
    EXPECT_EQ(answer.body, "moved");
    EXPECT_TRUE(service.requests("/elsewhere").empty());
}

TEST(NoRedirectSenderTest, KeepsNoCookieAndNoCachedAnswer)
{
    TestService service;
    // The reply tempts both kinds of memory: with a cookie jar the second request would carry a=1,
    // and with a cache the 3600 seconds of freshness would keep it from reaching the service.
    service.on("GET", "/page", Reply { 200, "", { { "Set-Cookie", "a=1; Path=/" }, { "Set-Cookie", "b=2; Path=/" },
                                                    { "Cache-Control", "public, max-age=3600" }, { "X-Count", "7" } } });
    NoRedirectSender sender;
    const HTTPSending::Answer first = awaitTask(sender.send(get(service.url(u"/page"_s)), keepAll));
    EXPECT_EQ(first.headers.at(u"Set-Cookie"_s), u"a=1; Path=/, b=2; Path=/"_s) << "repeated headers join with a comma";
    EXPECT_EQ(first.headers.at(u"X-Count"_s), u"7"_s);
    EXPECT_TRUE(first.body.isEmpty());
    EXPECT_EQ(first.length, 0);
    awaitTask(sender.send(get(service.url(u"/page"_s)), keepAll));
    const auto requests = service.requests("/page");
    ASSERT_EQ(requests.size(), 2u) << "the second GET reached the server";
    EXPECT_EQ(requests[1].header("Cookie"), std::nullopt);
}

TEST(NoRedirectSenderTest, SendsTheCallersMethodHeadersAndBodyAndNothingElse)
{
    TestService service;
    service.on("PATCH", "/api", Reply { 204, "", {} });
    HTTPRequest request = get(service.url(u"/api"_s));
    request.method = "PATCH";
    request.headers = { { "User-Agent", "Mine/1" }, { "Authorization", "Bearer x" }, { "X-Empty", "" } };
    request.body = "{\"a\":1}";
    // A proxy named in the environment is not used.
    qputenv("https_proxy", "http://127.0.0.1:9");
    // Both spellings are set before the sender is made, so neither its construction nor the send
    // may pick the proxy up.
    qputenv("HTTPS_PROXY", "http://127.0.0.1:9");
    NoRedirectSender sender;
    const int status = awaitTask(sender.send(request, keepAll)).status;
    qunsetenv("https_proxy");
    qunsetenv("HTTPS_PROXY");
    EXPECT_EQ(status, 204);
    const auto sent = service.requests("/api").at(0);
    EXPECT_EQ(sent.line, "PATCH /api HTTP/1.1");
    EXPECT_EQ(sent.header("User-Agent"), "Mine/1");
    EXPECT_EQ(sent.header("Authorization"), "Bearer x");
    // An empty value still has to arrive as a header; dropping it would give nullopt here instead
    // of "".
    EXPECT_EQ(sent.header("X-Empty"), "");
    EXPECT_EQ(sent.body, "{\"a\":1}");
    for (const char* added : { "Accept", "Content-Type", "Expect", "Cookie", "Accept-Encoding" })
        EXPECT_EQ(sent.header(added), std::nullopt) << added;
}

TEST(NoRedirectSenderTest, KeepsTheCallersShareOfTheBodyAndCountsTheWhole)
{
    TestService service;
    // The marked beginning shows that the 1000 bytes kept are the first ones, not just some run of
    // 1000.
    QByteArray body(1 << 20, 'x');
    body.replace(0, 5, "start");
    // The first value holds é as the two bytes C3 A9, the second as the lone byte E9, which can't
    // end a valid UTF-8 string.
    service.on("GET", "/big", Reply { 200, body, { { "Location", "/caf\xc3\xa9" }, { "X-Old", "caf\xe9" } } });
    NoRedirectSender sender;
    const HTTPSending::Answer answer = awaitTask(sender.send(get(service.url(u"/big"_s)), 1000));
    EXPECT_EQ(answer.body, body.left(1000));
    EXPECT_EQ(answer.length, body.size());
    EXPECT_EQ(answer.headers.at(u"Location"_s), u"/café"_s) << "UTF-8 when it is valid";
    EXPECT_EQ(answer.headers.at(u"X-Old"_s), u"café"_s) << "else Latin-1";
}

TEST(NoRedirectSenderTest, AnUntrustedCertificateIsRefused)
{
    TestService service(TestService::Authority::untrusted);
    service.on("GET", "/", Reply { 200, "no", {} });
    NoRedirectSender sender;
    EXPECT_THROW(awaitTask(sender.send(get(service.url()), keepAll)), TransportError);
    // The refusal has to come during the TLS handshake, before any request is written.
    EXPECT_TRUE(service.requests().empty());
}

// A request that carries a password, to servers that misbehave: it goes out once, and the send
// ends within its own deadline or at a stop, leaving the password nowhere.
class NoRedirectSenderPasswordTest : public ::testing::Test {
protected:
    // The default of 30 seconds lies far beyond the 5-second bounds of the stop tests, so a
    // deadline can't make them pass.
    HTTPRequest withPassword(const QString& path, std::chrono::milliseconds timeout = 30s)
    {
        HTTPRequest request = get(service.url(path));
        request.headers = { { "Authorization", "Bearer " + secret } };
        request.timeout = timeout;
        return request;
    }
    // Gives the send's error, if any, after adding its message to the leak search.
    std::optional<ExecutorError> failure(const HTTPRequest& request, NoRedirectSender& sender)
    {
        const std::optional<ExecutorError> error = executorErrorOf(sender.send(request, keepAll));
        if (error)
            leaks.answer(error->message());
        return error;
    }
    void TearDown() override { EXPECT_TRUE(leaks.places().isEmpty()) << leaks.places().join(u", "_s).toStdString(); }

    // The literal is split because a hex escape takes in every hex digit that follows, so \x9f
    // directly before an e would be read as one longer escape.
    const QByteArray secret = "Gr\xc3\xbc\xc3\x9f" "e-Pa55!";
    const PasswordMatcher matcher { secret };
    TestService service;
    // Declared after matcher, which its search function uses; both still exist when TearDown runs.
    LeakSearch leaks { [this](const QString& text) { return matcher.foundIn(text); }, QString() };
};

TEST_F(NoRedirectSenderPasswordTest, AServerThatClosesAfterTheRequestGetsItOnce)
{
    service.takeOver("/close", [](QSslSocket* socket, const auto&, QByteArray) {
        socket->abort();
        socket->deleteLater();
    });
    NoRedirectSender sender;
    EXPECT_EQ(failure(withPassword(u"/close"_s), sender),
        ExecutorError(u"The website closed the connection before answering."_s, ErrorCode::failed));
    EXPECT_EQ(service.requests("/close").size(), 1u) << "never sent again";
}

TEST_F(NoRedirectSenderPasswordTest, ATrickleOfBytesEndsAtTheDeadline)
{
    service.takeOver("/slow", [](QSslSocket* socket, const auto&, QByteArray) {
        // At one byte every 400 ms the promised 1000 would take 400 seconds. Bytes keep arriving,
        // so a timeout on silence would never fire; only a deadline for the whole send can end it.
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        auto* drip = new QTimer(socket);
        QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        drip->start(400);
    });
    NoRedirectSender sender;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failure(withPassword(u"/slow"_s, 2s), sender),
        ExecutorError(u"The website didn't answer in 2 seconds."_s, ErrorCode::failed));
    EXPECT_LT(clock.elapsed(), 2000 + 2000);
    EXPECT_EQ(service.requests("/slow").size(), 1u);
}

TEST_F(NoRedirectSenderPasswordTest, ThePersonsStopEndsASend)
{
    // The 20-second delay keeps the answer out of reach, so an end within 5 seconds has to come
    // from the cancel at 300 ms.
    service.on("GET", "/wait", Reply { 200, "late", {}, 20s });
    CancellationToken stop;
    NoRedirectSender sender([&stop] { return stop; });
    QTimer::singleShot(300ms, [&stop] { stop.cancel(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failure(withPassword(u"/wait"_s), sender), ExecutorError(u"Stopped on this Mac."_s, ErrorCode::cancelled));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(NoRedirectSenderPasswordTest, QuittingEndsASend)
{
    // SIGTERM reaches the program as the end of its event loop, which tells the sender through
    // aboutToQuit.
    service.on("GET", "/wait", Reply { 200, "late", {}, 20s });
    // This token is never cancelled, which leaves quitting as the only stop.
    NoRedirectSender sender([] { return CancellationToken(); });
    QElapsedTimer clock;
    clock.start();
    // A QCoro task starts running as soon as it is created, so the request is under way before
    // exec enters the loop. Its error is collected after the loop has ended.
    QCoro::Task<HTTPSending::Answer> sending = sender.send(withPassword(u"/wait"_s), keepAll);
    QTimer::singleShot(300ms, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    const std::optional<ExecutorError> error = executorErrorOf(std::move(sending));
    EXPECT_EQ(error, ExecutorError(u"Stopped on this Mac."_s, ErrorCode::cancelled));
    EXPECT_LT(clock.elapsed(), 5000);
}

} // namespace
