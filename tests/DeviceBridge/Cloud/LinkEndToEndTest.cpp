#include "DeviceBridge/Cloud/DeviceConnection.h"
#include "DeviceBridge/Cloud/JobRunnerLink.h"
#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Cloud/SocketFirstSink.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "DeviceBridge/Pipeline/SQLiteLedgerStorage.h"
#include "support/FakeExecutor.h"
#include "support/PipelineFakes.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

// The runner's link, counting the offers it is given so the test can let each fetch finish.
class CountingLink : public JobRunnerLink {
public:
    CountingLink(std::shared_ptr<JobRunner> runner, int& fetches) : JobRunnerLink(std::move(runner)), m_fetches(fetches) { }
    QCoro::Task<> replaceOffers(std::vector<PendingApproval> offers) override
    {
        ++m_fetches;
        return JobRunnerLink::replaceOffers(std::move(offers));
    }

private:
    int& m_fetches;
};

// The device's pipeline as the app builds it, over a ledger database that outlives it.
struct Pipeline {
    Pipeline(const QString& ledgerPath, const DeviceAPI& api, std::shared_ptr<FakeExecutor> executor, int& fetches)
    {
        auto store = std::make_shared<MemoryAlwaysAllowStore>();
        auto policy = std::make_shared<ApprovalPolicy>(store, ApprovalPolicy::defaultRules(), [] { return 1.0; });
        policy->setRule(ApprovalRule::serverFlag(), JobKind("test.act"));
        auto registry = std::make_shared<ExecutorRegistry>(std::vector<std::shared_ptr<JobExecutor>> { executor });
        auto ledger = std::make_shared<JobLedger>(std::make_shared<SQLiteLedgerStorage>(ledgerPath), [] { return 1000.0; });
        runner = std::make_shared<JobRunner>(registry, policy, store, ledger, std::make_shared<FakeApprover>(),
                                             std::make_shared<SocketFirstSink>(HTTPResultSink(api), box),
                                             std::make_shared<DeviceAPI>(api), [] { return 1000.0; });
        connection = std::make_unique<DeviceConnection>(api, std::make_shared<CountingLink>(runner, fetches),
                                                        registry->capabilities(), QStringList {},
                                                        LinkTiming { 60s, 60s, 60s, 1ms }, [] { return 0.0; });
        box->connection = connection.get();
        connection->start();
    }

    std::shared_ptr<ConnectionBox> box = std::make_shared<ConnectionBox>();
    std::shared_ptr<JobRunner> runner;
    std::unique_ptr<DeviceConnection> connection;
};

} // namespace

TEST(LinkEndToEnd, ADeliveryAfterARestartIsAnsweredFromTheLedgerWithoutRunningAgain)
{
    QTemporaryDir folder;
    TestService service;
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
    WebSocketPeer peer(service);
    peer.onText([&peer](WebSocketPeer::Link&, const QByteArray& text) {
        if (text == R"({"jobId":"j1","type":"got"})")
            peer.sendText(R"({"type":"claimed","jobId":"j1"})");
    });
    const DeviceAPI api(service.url(), std::make_shared<NetworkTransport>(),
                        std::make_shared<MemoryTokenStore>(QStringLiteral("device-token")));
    auto executor = std::make_shared<FakeExecutor>(std::vector<JobKind> { JobKind("test.act") }, QStringList { "test" });
    const QByteArray job = R"({"type":"job","job":{"id":"j1","kind":"test.act","args":{},"needsConfirm":false,"expiresAt":4000000000000}})";
    const QByteArray result = R"({"jobId":"j1","ok":true,"result":"done","type":"result"})";
    const auto answered = [&](size_t link) {
        return WebSocketPeer::waitUntil([&] {
            const auto& texts = peer.links()[link]->texts;
            return std::find(texts.begin(), texts.end(), result) != texts.end();
        });
    };

    int fetches = 0;
    auto pipeline = std::make_unique<Pipeline>(folder.filePath("job-ledger.sqlite"), api, executor, fetches);
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return pipeline->connection->state() == DeviceConnection::State::online; }));
    peer.sendText(job);
    ASSERT_TRUE(answered(0));
    EXPECT_EQ(executor->runs, 1);

    pipeline.reset();
    pipeline = std::make_unique<Pipeline>(folder.filePath("job-ledger.sqlite"), api, executor, fetches);
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] {
        return peer.links().size() == 2 && pipeline->connection->state() == DeviceConnection::State::online;
    }));
    peer.sendText(job);
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(executor->runs, 1) << "the stored answer is sent again; the job does not run twice";
    EXPECT_TRUE(service.requests("/device/result").empty()) << "results went over the link, not HTTP";
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return fetches == 2; })) << "the approvals are fetched after each connect";
}
