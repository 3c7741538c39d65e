/*
 * Runs AccountSettings through a DeviceAPI against a test service and checks the request bodies
 * that go out, the status or error that comes back, and the lines left in the activity log. Each
 * reply has to be set with service.on before the call that needs it. A later reply for the same
 * method and path takes over from the earlier one, so the steps depend on their order.
 */
#include "Tandrel/Bridge/AccountSettings.h"

#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/LogLines.h"
#include "support/Await.h"
#include "support/TestService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

TEST(AccountSettingsTest, AgentControlReadsClampsAndLogs)
{
    QTemporaryDir folder;
    const auto log = std::make_shared<ActivityLog>(folder.path());
    TestService service;
    const AccountSettings settings(DeviceAPI(service.url(), std::make_shared<NetworkTransport>(),
                                       std::make_shared<MemoryTokenStore>(QStringLiteral("stored"))),
        log);
    const auto lines = [&] { return logLines(*log); };

    service.on("GET", "/device/agent-control", Reply::json(404, R"({"error":"none"})"));
    try {
        awaitTask(settings.loadAgentControl());
        ADD_FAILURE() << "a missing status went through";
    } catch (const ExecutorError& error) {
        EXPECT_EQ(error.message(), "AI agent control isn't available on your account yet.");
    }

    service.on(
        "POST", "/device/agent-control", Reply::json(200, R"({"enabled":true,"hourly_limit":300,"used_this_hour":2})"));
    // The 5000 asked for must already be 300 in the request body, so the limit is cut before
    // sending and not just read back from the reply.
    const AgentControlStatus on = awaitTask(settings.setAgentControl(true, 5000));
    EXPECT_EQ(on.hourlyLimit, 300);
    EXPECT_EQ(service.requests("/device/agent-control").back().body, R"({"enabled":true,"hourly_limit":300})");
    service.on(
        "POST", "/device/agent-control", Reply::json(200, R"({"enabled":false,"hourly_limit":60,"used_this_hour":0})"));
    // Without a limit the key is left out of the body, not sent as null.
    awaitTask(settings.setAgentControl(false, std::nullopt));
    EXPECT_EQ(service.requests("/device/agent-control").back().body, R"({"enabled":false})");
    // The newest entry comes first, so the later switch to off stands above the one to on.
    EXPECT_EQ(lines(),
        (QStringList { "setting: AI agent control off for this account",
            "setting: AI agent control on for this account, up to 300 actions an hour" }));

    for (const QByteArray& refusal :
        { QByteArray(R"({"error":"Only approvers."})"), QByteArray(R"({"error":"x","code":"not_an_approver"})") }) {
        // Only the second body contains the word code, so the plain refusal goes out as 403 and
        // the coded one as 409. Both must end as the same error kind.
        service.on("POST", "/device/agent-control", Reply::json(refusal.contains("code") ? 409 : 403, refusal));
        try {
            awaitTask(settings.setAgentControl(true, std::nullopt));
            ADD_FAILURE() << "a refusal went through";
        } catch (const BridgeError& error) {
            EXPECT_EQ(error.kind(), BridgeError::Kind::notAnApprover);
        }
    }
}
