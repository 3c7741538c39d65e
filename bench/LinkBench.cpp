// The live link's round trip: a job frame out of the test service to the result frame back, through
// the real TLS WebSocket on loopback, the claim handshake, the job runner and the ledger's database,
// with a trivial executor. Printed beside the floor, measured in the same run: five durable replaces
// of a 200-byte file and one WebSocket ping answered on the same link. Measured first on a fresh
// ledger and then after 2 000 jobs, whose answers all stay in the ledger (they expire far ahead), so
// the later figure misses its target when a job's cost grows with the answers kept. Jobs and floor run
// in alternating rounds; exits 1 past a bound (try a `usleep(5000)` in `JobRunner`'s finish).

#include "DeviceBridge/Cloud/DeviceConnection.h"
#include "DeviceBridge/Cloud/JobRunnerLink.h"
#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Cloud/SocketFirstSink.h"
#include "DeviceBridge/Files/PrivateFile.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "DeviceBridge/Pipeline/SQLiteLedgerStorage.h"
#include "bench/Interleaved.h"
#include "support/FakeExecutor.h"
#include "support/PipelineFakes.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

// Five durable replaces of a 200-byte file and one ping round trip on the live link.
void floorRound(const QString& path, WebSocketPeer& peer)
{
    const QByteArray content(200, 'x');
    for (int i = 0; i < 20; ++i) {
        for (int write = 0; write < 5; ++write)
            PrivateFile::write(path, content);
        const int pongs = peer.last().pongs;
        peer.sendFrame(0x9, "floor");
        if (!WebSocketPeer::waitUntil([&] { return peer.last().pongs > pongs; })) {
            std::fprintf(stderr, "the ping was not answered\n");
            std::exit(1);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    TestService service;
    service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
    WebSocketPeer peer(service);
    QElapsedTimer clock;
    clock.start();
    qint64 answeredAt = -1;
    peer.onText([&](WebSocketPeer::Link&, const QByteArray& text) {
        if (text.startsWith(R"({"jobId":")") && text.endsWith(R"(","type":"got"})")) {
            const QByteArray id = text.mid(10, text.size() - 10 - 15);
            peer.sendText(R"({"type":"claimed","jobId":")" + id + "\"}");
        } else if (text.contains(R"("type":"result")")) {
            answeredAt = clock.nsecsElapsed();
        }
    });

    const DeviceAPI api(service.url(), std::make_shared<NetworkTransport>(),
                        std::make_shared<MemoryTokenStore>(QStringLiteral("device-token")));
    auto store = std::make_shared<MemoryAlwaysAllowStore>();
    auto policy = std::make_shared<ApprovalPolicy>(store, ApprovalPolicy::defaultRules(), [] { return 1.0; });
    policy->setRule(ApprovalRule::serverFlag(), JobKind("bench.echo"));
    auto registry = std::make_shared<ExecutorRegistry>(std::vector<std::shared_ptr<JobExecutor>> {
        std::make_shared<MinimalExecutor>(std::vector<JobKind> { JobKind("bench.echo") }) });
    auto ledger = std::make_shared<JobLedger>(std::make_shared<SQLiteLedgerStorage>(folder.filePath("job-ledger.sqlite")),
                                              [] { return 1000.0; });
    auto box = std::make_shared<ConnectionBox>();
    auto runner = std::make_shared<JobRunner>(registry, policy, store, ledger, std::make_shared<FakeApprover>(),
                                              std::make_shared<SocketFirstSink>(HTTPResultSink(api), box),
                                              std::make_shared<DeviceAPI>(api), [] { return 1000.0; });
    DeviceConnection connection(api, std::make_shared<JobRunnerLink>(runner), registry->capabilities(), {},
                                LinkTiming { 3600s, 3600s, 60s, 1ms }, [] { return 0.0; });
    box->connection = &connection;
    connection.start();
    if (!WebSocketPeer::waitUntil([&] { return connection.state() == DeviceConnection::State::online; })) {
        std::fprintf(stderr, "the link did not come up\n");
        return 1;
    }

    int next = 0;
    const auto roundTrips = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const QByteArray id = "job-" + QByteArray::number(next++);
            answeredAt = -1;
            peer.sendText(R"({"type":"job","job":{"id":")" + id
                          + R"(","kind":"bench.echo","args":{},"needsConfirm":false,"expiresAt":4000000000000}})");
            if (!WebSocketPeer::waitUntil([&] { return answeredAt >= 0; }, 30000)) {
                std::fprintf(stderr, "no answer to %s\n", id.constData());
                std::exit(1);
            }
        }
    };

    // Twenty jobs a round beside twenty floors, in alternating rounds.
    const QString floorFile = folder.filePath("floor.json");
    const auto jobs = [&] { roundTrips(20); };
    const auto floor = [&] { floorRound(floorFile, peer); };
    const bench::Outcome fresh = bench::compare({ "link round trip, fresh ledger / floor", 2, 9 }, jobs, floor);
    roundTrips(2000 - next);
    if (ledger->count() != next) {
        std::fprintf(stderr, "the ledger holds %lld answers, not %d\n", (long long)ledger->count(), next);
        return 1;
    }
    const bench::Outcome later = bench::compare({ "link round trip, after 2000 jobs / floor", 2, 9 }, jobs, floor);
    // Each against the floor of its own time, so a machine that got busier in between weighs on neither.
    const bool grows = bench::reportBound("link round trip, after 2000 jobs / fresh", later.ratio / fresh.ratio, 1.3);
    connection.stop();
    return fresh.holds && later.holds && grows ? 0 : 1;
}
