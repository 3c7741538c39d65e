/*
 * Drives HelperHandoff::requestCode() against a TestService through a real NetworkTransport, and
 * checks both the request that arrives and the BridgeError that comes back. A test sets the reply
 * with service.on(), awaits the request, then reads service.requests() or the error that refusal()
 * caught. Each api() call puts a new MemoryTokenStore in tokens, so tokens shows the store of the
 * latest request.
 */
#include "HomeHelperKit/HelperHandoff.h"

#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "HomeHelperKit/HelperNonce.h"
#include "support/Await.h"
#include "support/TestService.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// 43 characters, with both - and _ among them: the unpadded Base64URL form that requestCode()
// accepts.
const QString nonce = QStringLiteral("Ab-_0123456789abcdefghijklmnopqrstuvwxyzABC");

class HelperHandoffTest : public testing::Test {
protected:
    DeviceAPI api(std::optional<QString> token = QStringLiteral("mac-token"))
    {
        tokens = std::make_shared<MemoryTokenStore>(std::move(token));
        return DeviceAPI(service.url(), std::make_shared<NetworkTransport>(), tokens, QStringLiteral("1.0 (7)"));
    }

    // The error the request ends with.
    BridgeError refusal(std::optional<QString> token = QStringLiteral("mac-token"), const QString& sent = nonce)
    {
        try {
            awaitTask(HelperHandoff::requestCode(api(std::move(token)), sent));
        } catch (const BridgeError& error) {
            return error;
        }
        // ADD_FAILURE() records the failure and carries on, so a value must still be returned. No
        // test here expects notSignedIn().
        ADD_FAILURE() << "the request succeeded";
        return BridgeError::notSignedIn();
    }

    TestService service;
    std::shared_ptr<MemoryTokenStore> tokens;
};

TEST_F(HelperHandoffTest, PostsTheNonceHashWithTheDeviceTokenAndGivesTheNormalisedCode)
{
    service.on("POST", "/device/pair-code", Reply::json(200, R"({"code":"7kq4-mz2p","expires":60})"));
    EXPECT_EQ(awaitTask(HelperHandoff::requestCode(api(), nonce)), "7KQ4-MZ2P");

    ASSERT_EQ(service.requests().size(), 1u);
    const RecordedRequest& request = service.requests().front();
    EXPECT_EQ(request.line, "POST /device/pair-code HTTP/1.1");
    const QByteArray body = "{\"nonceHash\":\"" + HelperNonce::hash(nonce).toLatin1() + "\"}";
    EXPECT_EQ(request.body, body);
    // 14 bytes up to the opening quote of the value, 64 hex digits of hash and 2 closing bytes
    // make 80.
    EXPECT_EQ(request.body.size(), 80);
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer mac-token");
    EXPECT_EQ(request.header("X-Tandrel-App"), "1.0 (7)");
    EXPECT_EQ(HelperHandoff::pairLink("7KQ4-MZ2P"), QUrl("tandrelhome://pair#7KQ4-MZ2P"));
}

TEST_F(HelperHandoffTest, SendsNothingForABadNonceOrWithoutAToken)
{
    EXPECT_EQ(refusal(QStringLiteral("mac-token"), nonce + "="), BridgeError::malformed("nonce"));
    EXPECT_EQ(refusal(std::nullopt), BridgeError::notPaired());
    // Covers both calls above: the 44-character nonce and the absent token are each refused before
    // anything reaches the service.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(HelperHandoffTest, ReadsTheServicesRefusals)
{
    struct Case {
        const char* name;
        Reply reply;
        BridgeError error;
    };
    const Case cases[] = {
        { "a code that is no code", Reply::json(200, R"({"code":"abc"})"), BridgeError::malformed("pair-code") },
        { "no code", Reply::json(200, R"({})"), BridgeError::malformed("pair-code") },
        { "not JSON", Reply { 200, "code" }, BridgeError::malformed("pair-code") },
        { "busy, in the service's words", Reply::json(503, R"({"error":"Busy"})"), BridgeError::http(503, "Busy") },
        { "busy, without words", Reply { 503, "<html>" }, BridgeError::http(503, "The server answered 503.") },
    };
    for (const Case& c : cases) {
        // Sets the same route again for each case, so the new reply has to take the place of the
        // one before.
        service.on("POST", "/device/pair-code", c.reply);
        EXPECT_EQ(refusal(), c.error) << c.name;
    }
}

TEST_F(HelperHandoffTest, AnUnauthorisedAnswerIsNotPairedAndKeepsTheToken)
{
    service.on("POST", "/device/pair-code", Reply::json(401, R"({"error":"Unauthorized"})"));
    EXPECT_EQ(refusal(), BridgeError::notPaired());
    // This is the store that refusal() had api() create, so it shows what the 401 did to the token
    // in use.
    EXPECT_EQ(tokens->load(), "mac-token");
}

} // namespace
