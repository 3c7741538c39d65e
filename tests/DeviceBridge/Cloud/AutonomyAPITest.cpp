/*
 * Drives the autonomy calls through a real DeviceAPI and NetworkTransport against a TestService,
 * so that both the request sent and the answer decoded are checked. A test registers a reply, runs
 * the coroutine to its end with awaitTask, and then reads the recorded request or the exception.
 * The catalogue text serves twice: as the answer to the read and as the source of the
 * StandingOrders that the saves send.
 */
#include "DeviceBridge/Cloud/AutonomyAPI.h"

#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "support/Await.h"
#include "support/TestService.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// "A" is in alwaysAllow and "B" is merely allowable, so creating("B") has something to add.
const QByteArray catalogJSON = R"({"policy":{"v":1,"levels":{"files":"all"},"alwaysAllow":["A"],"updatedAt":5},
    "levels":[{"id":"sends","label":"Sends"}],"defaultLevel":"sends","categories":[{"id":"files","label":"Files"}],
    "allowable":[{"id":"A","category":"files","label":"a"},{"id":"B","category":"files","label":"b"}],
    "alwaysAsk":{"kinds":[],"homeCharacteristics":[]}})";

class AutonomyAPITest : public testing::Test {
protected:
    DeviceAPI api() const
    {
        // A new client and token store per call, so a token dropped by one call cannot affect the
        // next.
        return DeviceAPI(service.url(), std::make_shared<NetworkTransport>(),
            std::make_shared<MemoryTokenStore>(QStringLiteral("device-token")));
    }

    // Gives the BridgeError a task ends with, or nullopt if it succeeds. Another exception, such
    // as a DecodingError, passes through and fails the test.
    template <typename T>
    std::optional<BridgeError> bridgeError(QCoro::Task<T> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const BridgeError& error) {
            return error;
        }
        return std::nullopt;
    }

    StandingOrders orders() const { return StandingOrders(AutonomyCatalog::fromJSON(JSONValue::parse(QByteArrayView(catalogJSON)))); }

    TestService service;
};

TEST_F(AutonomyAPITest, ReadsTheCatalogAndSavesTheOrders)
{
    service.on("GET", "/device/autonomy", Reply::json(200, catalogJSON));
    const AutonomyCatalog catalog = awaitTask(AutonomyAPI::autonomy(api()));
    EXPECT_EQ(catalog.policy.alwaysAllow, QStringList { "A" });
    EXPECT_EQ(catalog.allowable.size(), 2);
    const auto& get = service.requests().back();
    EXPECT_EQ(get.line, "GET /device/autonomy HTTP/1.1");
    EXPECT_EQ(get.header("Authorization"), "Bearer device-token");

    service.on("POST", "/device/autonomy", Reply::json(200, R"({"policy":{"alwaysAllow":["A","B"],"updatedAt":9}})"));
    const AutonomyPolicy stored = awaitTask(AutonomyAPI::setAutonomy(api(), *orders().creating("B")));
    // The answer leaves out v and levels, which must read as 1 and empty instead of failing the
    // decode.
    EXPECT_EQ(stored, (AutonomyPolicy { 1, {}, { "A", "B" }, 9 }));
    const auto& post = service.requests().back();
    EXPECT_EQ(post.line, "POST /device/autonomy HTTP/1.1");
    EXPECT_EQ(post.header("Authorization"), "Bearer device-token");
    // The save sends just these two keys; updatedAt and v from the catalogue stay behind.
    EXPECT_EQ(post.body, R"({"alwaysAllow":["A","B"],"levels":{"files":"all"}})");
}

TEST_F(AutonomyAPITest, AnswersThatAreNotWholeFailToDecode)
{
    service.on("GET", "/device/autonomy", Reply::json(200, R"({"policy":{}})"));
    EXPECT_THROW(awaitTask(AutonomyAPI::autonomy(api())), DecodingError);
    // The policy has to sit under a "policy" key; the same members at the top level are not
    // accepted.
    service.on("POST", "/device/autonomy", Reply::json(200, R"({"alwaysAllow":[]})"));
    EXPECT_THROW(awaitTask(AutonomyAPI::setAutonomy(api(), orders())), DecodingError);
}

TEST_F(AutonomyAPITest, ARefusedSaveMeansNotAnApprover)
{
    // For a save, the status 403 or the code not_an_approver is enough on its own. A 409 with
    // another code keeps its status, message and code.
    const struct {
        const char* name;
        Reply reply;
        BridgeError expected;
    } cases[] = {
        { "403 whatever its code", Reply::json(403, R"({"error":"No.","code":"forbidden"})"), BridgeError::notAnApprover() },
        { "the code whatever its status", Reply::json(409, R"({"error":"No.","code":"not_an_approver"})"),
            BridgeError::notAnApprover() },
        { "another refusal passes through", Reply::json(409, R"({"error":"Busy.","code":"conflict"})"),
            BridgeError::http(409, "Busy.", QStringLiteral("conflict")) },
    };
    for (const auto& row : cases) {
        service.on("POST", "/device/autonomy", row.reply);
        EXPECT_EQ(bridgeError(AutonomyAPI::setAutonomy(api(), orders())), row.expected) << row.name;
    }

    // The same 403 answer as in the first row, but on the read it is not translated.
    service.on("GET", "/device/autonomy", Reply::json(403, R"({"error":"No.","code":"forbidden"})"));
    EXPECT_EQ(bridgeError(AutonomyAPI::autonomy(api())), BridgeError::http(403, "No.", QStringLiteral("forbidden")))
        << "a refused read is the plain HTTP error";
}

} // namespace
