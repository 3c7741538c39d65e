#include "MacBridge/Keychain/NoRedirectSender.h"

#include "support/Await.h"
#include "support/TestService.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using tandrel::test::Reply;
using tandrel::test::TestService;

namespace {

HTTPRequest get(const QUrl& url)
{
    HTTPRequest request;
    request.url = url;
    return request;
}

TEST(NoRedirectSenderTest, ARedirectComesBackAndItsTargetIsNeverAsked)
{
    TestService service;
    service.on("GET", "/login", Reply { 302, "moved", { { "Location", service.url(u"/elsewhere"_s).toEncoded() } } });
    service.on("GET", "/elsewhere", Reply { 200, "here", {} });
    NoRedirectSender sender;
    const HTTPSending::Answer answer = awaitTask(sender.send(get(service.url(u"/login"_s))));
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(answer.headers.at(u"Location"_s), service.url(u"/elsewhere"_s).toString());
    EXPECT_EQ(answer.body, "moved");
    EXPECT_TRUE(service.requests("/elsewhere").empty());
}

TEST(NoRedirectSenderTest, KeepsNoCookieAndNoCachedAnswer)
{
    TestService service;
    service.on("GET", "/page", Reply { 200, "", { { "Set-Cookie", "a=1; Path=/" }, { "Set-Cookie", "b=2; Path=/" },
                                                    { "Cache-Control", "public, max-age=3600" }, { "X-Count", "7" } } });
    NoRedirectSender sender;
    const HTTPSending::Answer first = awaitTask(sender.send(get(service.url(u"/page"_s))));
    EXPECT_EQ(first.headers.at(u"Set-Cookie"_s), u"a=1; Path=/, b=2; Path=/"_s) << "repeated headers join with a comma";
    EXPECT_EQ(first.headers.at(u"X-Count"_s), u"7"_s);
    EXPECT_TRUE(first.body.isEmpty());
    awaitTask(sender.send(get(service.url(u"/page"_s))));
    const auto requests = service.requests("/page");
    ASSERT_EQ(requests.size(), 2u) << "the second GET reached the server";
    EXPECT_EQ(requests[1].header("Cookie"), std::nullopt);
}

TEST(NoRedirectSenderTest, SendsTheCallersMethodHeadersAndBody)
{
    TestService service;
    service.on("PATCH", "/api", Reply { 204, "", {} });
    HTTPRequest request = get(service.url(u"/api"_s));
    request.method = "PATCH";
    request.headers = { { "User-Agent", "Mine/1" }, { "Authorization", "Bearer x" } };
    request.body = "{\"a\":1}";
    NoRedirectSender sender;
    EXPECT_EQ(awaitTask(sender.send(request)).status, 204);
    const auto sent = service.requests("/api").at(0);
    EXPECT_EQ(sent.header("User-Agent"), "Mine/1");
    EXPECT_EQ(sent.header("Authorization"), "Bearer x");
    EXPECT_EQ(sent.body, "{\"a\":1}");
}

TEST(NoRedirectSenderTest, AnUntrustedCertificateIsRefused)
{
    TestService service(TestService::Authority::untrusted);
    service.on("GET", "/", Reply { 200, "no", {} });
    NoRedirectSender sender;
    EXPECT_THROW(awaitTask(sender.send(get(service.url()))), TransportError);
    EXPECT_TRUE(service.requests().empty());
}

} // namespace
