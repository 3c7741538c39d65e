#include "DeviceBridge/Cloud/DeviceConnection.h"

#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Cloud/SocketFirstSink.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "support/Await.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"

#include <QDeadlineTimer>
#include <QSslError>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

class RecordingHandler : public LinkHandler {
public:
    QCoro::Task<> handle(InboundMessage message) override
    {
        if (const Job* job = message.as<Job>())
            jobHandledAt[job->id] = std::chrono::steady_clock::now();
        offersWhenHandled.push_back(offers.size());
        handled.push_back(std::move(message));
        co_return;
    }
    QCoro::Task<> run(Job job) override
    {
        ran.push_back(std::move(job));
        co_return;
    }
    QCoro::Task<> replaceOffers(std::vector<PendingApproval> list) override
    {
        offers.push_back(std::move(list));
        co_return;
    }

    bool handledJob(const QString& id) const
    {
        return std::any_of(handled.begin(), handled.end(),
                           [&](const InboundMessage& message) { return message.as<Job>() && message.as<Job>()->id == id; });
    }

    std::vector<InboundMessage> handled;
    std::vector<size_t> offersWhenHandled; // how many lists of offers had come before each message
    std::map<QString, std::chrono::steady_clock::time_point> jobHandledAt;
    std::vector<Job> ran;
    std::vector<std::vector<PendingApproval>> offers;
};

QByteArray jobFrame(const char* id)
{
    return QByteArray(R"({"type":"job","job":{"id":")") + id
        + R"(","kind":"shortcut.run","args":{},"needsConfirm":false,"expiresAt":1}})";
}

QByteArray got(const char* id)
{
    return QByteArray(R"({"jobId":")") + id + R"(","type":"got"})";
}

QByteArray pendingApproval(const char* id)
{
    return QByteArray(R"({"job":{"id":")") + id
        + R"(","kind":"shortcut.run","args":{},"needsConfirm":false,"expiresAt":1},"digest":"d-)" + id + "\"}";
}

// A real connection over TLS to the test peer, for app version 1.0 (1), with periods short enough for
// milliseconds of test.
class DeviceConnectionTest : public testing::Test {
protected:
    DeviceConnectionTest()
    {
        service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
        service.on("POST", "/device/result", Reply { 200, {}, {} });
    }
    ~DeviceConnectionTest() override
    {
        // Each link that came up fetches the approvals in a task of its own: let the last ones finish,
        // so no request is still in flight when the program ends.
        WebSocketPeer::waitUntil([&] { return handler->offers.size() >= peer.links().size(); });
    }

    std::unique_ptr<DeviceConnection> connect(LinkTiming timing = { 60s, 60s, 60s, 1ms })
    {
        auto connection = std::make_unique<DeviceConnection>(
            DeviceAPI(service.url(), std::make_shared<NetworkTransport>(), tokens, QStringLiteral("1.0 (1)")), handler, QStringList { "a" },
            QStringList { "n" }, timing, [] { return 0.0; });
        connection->observe([this](DeviceConnection::State state) { states.push_back(state); });
        connection->start();
        return connection;
    }

    bool online(const DeviceConnection& connection, size_t links = 1)
    {
        return WebSocketPeer::waitUntil([&] {
            return connection.state() == DeviceConnection::State::online && peer.links().size() == links
                && !peer.last().texts.empty();
        });
    }

    bool received(const QByteArray& text)
    {
        return WebSocketPeer::waitUntil([&] {
            const auto& texts = peer.last().texts;
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        });
    }

    TestService service;
    WebSocketPeer peer { service };
    std::shared_ptr<MemoryTokenStore> tokens = std::make_shared<MemoryTokenStore>(QStringLiteral("device-token"));
    std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
    std::vector<DeviceConnection::State> states;
};

} // namespace

TEST_F(DeviceConnectionTest, SaysHelloFirstThenFetchesTheApprovals)
{
    const auto connection = connect();
    ASSERT_TRUE(online(*connection));
    EXPECT_EQ(peer.last().texts.front(),
              R"x({"acks":true,"app":"1.0 (1)","capabilities":["a","runs-unasked"],"needs":["n"],"type":"hello"})x");
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return handler->offers.size() == 1; }));
    const RecordedRequest upgrade = service.requests("/device/ws").at(0);
    EXPECT_EQ(upgrade.header("Authorization"), "Bearer device-token");
    EXPECT_EQ(service.requests("/device/approvals").size(), 1u);
    using State = DeviceConnection::State;
    EXPECT_EQ(states, (std::vector<State> { State::offline, State::connecting, State::online }));

    connection->start();
    EXPECT_EQ(service.requests("/device/ws").size(), 1u) << "a second start starts no second loop";
}

TEST_F(DeviceConnectionTest, AJobRunsOnlyAfterItsClaimIsConfirmedOrTheWaitPasses)
{
    auto connection = connect();
    ASSERT_TRUE(online(*connection));

    peer.sendText(jobFrame("j1"));
    ASSERT_TRUE(received(got("j1")));
    EXPECT_FALSE(handler->handledJob("j1"));
    peer.sendText(R"({"type":"claimed","jobId":"j1"})");
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return handler->handledJob("j1"); }));

    peer.sendText(jobFrame("j2"));
    ASSERT_TRUE(received(got("j2")));
    peer.sendText(R"({"type":"lost","jobId":"j2"})");
    peer.sendText(R"({"type":"claimed","jobId":"j2"})");
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return handler->handled.size() == 4; })) << "both answers are passed on";
    EXPECT_FALSE(handler->handledJob("j2")) << "a lost job never runs from this delivery";

    peer.sendText(jobFrame("j3"));
    ASSERT_TRUE(received(got("j3")));
    peer.drop();
    ASSERT_TRUE(online(*connection, 2)) << "the link comes back after the back-off";
    peer.sendText(R"({"type":"claimed","jobId":"j3"})");
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return handler->handled.size() == 5; }));
    EXPECT_FALSE(handler->handledJob("j3")) << "a dropped socket settles its pending claims as not claimed";

    connection = connect({ 60s, 60s, 20ms, 1ms });
    ASSERT_TRUE(online(*connection, 3));
    peer.sendText(jobFrame("j4"));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return handler->handledJob("j4"); })) << "silence runs it after the wait";
}

TEST_F(DeviceConnectionTest, FramesThatDoNotDecodeAreDroppedAndTheLinkStaysUp)
{
    const auto connection = connect();
    ASSERT_TRUE(online(*connection));
    peer.sendText({});
    peer.sendText("not JSON");
    peer.sendText(R"({"type":5})");
    peer.sendText(R"({"type":"job"})");
    peer.sendBinary(QByteArray("\xff\xfe{", 3));
    peer.sendText(QByteArray(4 * 1024 * 1024, ' ') + "[1]");
    peer.sendBinary(jobFrame("b1"));
    ASSERT_TRUE(received(got("b1"))) << "a binary frame reads like a text frame";
    EXPECT_EQ(peer.links().size(), 1u);
    EXPECT_TRUE(handler->handled.empty());
}

TEST_F(DeviceConnectionTest, ATextFrameThatIsNotUTF8IsClosedWith1007AndTheLinkComesBack)
{
    // The socket's own rule: it closes the link instead of handing over the frame.
    const auto connection = connect();
    ASSERT_TRUE(online(*connection));
    peer.sendFrame(0x1, QByteArray("\xff\xfe", 2));
    ASSERT_TRUE(online(*connection, 2));
    EXPECT_EQ(peer.links().front()->closeCodes, std::vector<int> { 1007 });
    peer.sendText(jobFrame("after"));
    EXPECT_TRUE(received(got("after")));
}

TEST_F(DeviceConnectionTest, ASecondDeliveryReleasesTheFirstAndStopSettlesWhatIsPending)
{
    const auto connection = connect();
    ASSERT_TRUE(online(*connection));
    peer.sendText(jobFrame("twice"));
    peer.sendText(jobFrame("twice"));
    peer.sendText(R"({"type":"claimed","jobId":"twice"})");
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return handler->handled.size() == 2; }));
    EXPECT_EQ(std::count_if(handler->handled.begin(), handler->handled.end(),
                            [](const InboundMessage& message) { return message.as<Job>() != nullptr; }),
              1);

    peer.sendText(jobFrame("pending"));
    ASSERT_TRUE(received(got("pending")));
    connection->stop();
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return peer.last().closed; }));
    EXPECT_EQ(peer.last().closeCodes, std::vector<int> { 1001 });
    EXPECT_FALSE(handler->handledJob("pending"));
    EXPECT_EQ(connection->state(), DeviceConnection::State::offline);
}

TEST_F(DeviceConnectionTest, NudgeChecksALiveLinkAndReconnectsADeadOneAtOnce)
{
    const auto connection = connect({ 60s, 60s, 60s, 60s });
    ASSERT_TRUE(online(*connection));
    connection->nudge();
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return peer.last().pings == 1; }));
    EXPECT_TRUE(received(R"({"type":"alive"})"));
    EXPECT_EQ(peer.links().size(), 1u);

    peer.drop();
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return connection->state() == DeviceConnection::State::offline; }));
    connection->nudge(); // the back-off here is a minute long: only the nudge brings the link back
    EXPECT_TRUE(online(*connection, 2));
}

TEST_F(DeviceConnectionTest, AWithheldPongClosesWith1001AndTheLinkComesBack)
{
    peer.withholdPongs(true);
    const auto connection = connect({ 20ms, 20ms, 60s, 1ms });
    ASSERT_TRUE(online(*connection));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return peer.links().size() >= 2; }));
    EXPECT_EQ(peer.links().front()->closeCodes, std::vector<int> { 1001 });
    EXPECT_GE(peer.links().front()->pings, 1);
    const auto& texts = peer.links().front()->texts;
    EXPECT_NE(std::find(texts.begin(), texts.end(), R"({"type":"alive"})"), texts.end());
}

TEST_F(DeviceConnectionTest, ARefusedUpgradeUnpairsOn401AndRetriesOtherwise)
{
    peer.refuseUpgrades(500);
    auto connection = connect();
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return peer.upgradesRefused() >= 2; })) << "500 is retried";
    EXPECT_NE(std::find(states.begin(), states.end(), DeviceConnection::State::offline), states.end());
    connection->stop();

    peer.refuseUpgrades(401);
    const int refusedBefore = peer.upgradesRefused();
    connection = connect();
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return connection->state() == DeviceConnection::State::unpaired; }));
    EXPECT_FALSE(tokens->load());
    EXPECT_EQ(peer.upgradesRefused(), refusedBefore + 1) << "no retry after 401";

    connection->start();
    EXPECT_EQ(connection->state(), DeviceConnection::State::unpaired) << "start alone does nothing once unpaired";
    connection->stop();
    connection->start();
    EXPECT_EQ(connection->state(), DeviceConnection::State::unpaired) << "without a token: connecting, then unpaired";
    EXPECT_EQ(peer.upgradesRefused(), refusedBefore + 1) << "no socket without a token";
}

TEST_F(DeviceConnectionTest, ResultsGoOverTheLinkWhileOnlineAndOverHTTPOtherwise)
{
    const auto connection = connect();
    ASSERT_TRUE(online(*connection));
    awaitTask(connection->sendResult(JobResult::success(QStringLiteral("j1"), 1)));
    ASSERT_TRUE(received(R"({"jobId":"j1","ok":true,"result":1,"type":"result"})"));
    EXPECT_TRUE(service.requests("/device/result").empty());

    connection->stop();
    awaitTask(connection->sendResult(JobResult::success(QStringLiteral("j2"), 2)));
    ASSERT_EQ(service.requests("/device/result").size(), 1u);
    EXPECT_EQ(service.requests("/device/result")[0].body, R"({"jobId":"j2","ok":true,"result":2})");
}

TEST_F(DeviceConnectionTest, TheSocketFirstSinkUsesTheLinkInTheBoxOnlyWhileItIsOnline)
{
    const DeviceAPI api(service.url(), std::make_shared<NetworkTransport>(), tokens);
    const auto box = std::make_shared<ConnectionBox>();
    SocketFirstSink sink(HTTPResultSink(api), box);
    ResultSink& runnerSink = sink;

    const auto elsewhere = connect();
    ASSERT_TRUE(online(*elsewhere));
    awaitTask(runnerSink.send(JobResult::success(QStringLiteral("j1"), 1)));
    EXPECT_EQ(service.requests("/device/result").size(), 1u) << "an empty box posts, whatever link exists";

    box->connection = elsewhere.get();
    awaitTask(runnerSink.send(JobResult::success(QStringLiteral("j2"), 2)));
    ASSERT_TRUE(received(R"({"jobId":"j2","ok":true,"result":2,"type":"result"})"));
    EXPECT_EQ(service.requests("/device/result").size(), 1u);

    peer.refuseUpgrades(500);
    elsewhere->nudge(); // online with a socket: a liveness check, not a reconnect
    elsewhere->stop();
    elsewhere->start();
    ASSERT_EQ(elsewhere->state(), DeviceConnection::State::connecting);
    awaitTask(runnerSink.send(JobResult::failure(QStringLiteral("j3"), QStringLiteral("No."), ErrorCode::denied)));
    ASSERT_EQ(service.requests("/device/result").size(), 2u);
    EXPECT_EQ(service.requests("/device/result")[1].body, R"({"code":"denied","error":"No.","jobId":"j3","ok":false})");

    service.on("POST", "/device/result", Reply::json(503, R"({"error":"Later."})"));
    try {
        awaitTask(runnerSink.send(JobResult::success(QStringLiteral("j4"), 4)));
        ADD_FAILURE() << "the HTTP failure reaches the caller";
    } catch (const BridgeError& error) {
        EXPECT_EQ(error, BridgeError::http(503, QStringLiteral("Later.")));
    }
}

TEST_F(DeviceConnectionTest, TheClientIsTheRunnersDecisionPoster)
{
    service.on("POST", "/device/approve", Reply::json(409, R"({"error":"Gone.","code":"job_closed"})"));
    DeviceAPI api(service.url(), std::make_shared<NetworkTransport>(), tokens);
    DecisionPoster& poster = api;
    EXPECT_THROW(awaitTask(poster.decide(QStringLiteral("j1"), QStringLiteral("ab"), ApprovalChoice::approve)), BridgeError);
    EXPECT_EQ(service.requests("/device/approve").at(0).body, R"({"decision":"approve","digest":"ab","jobId":"j1"})");
}

TEST_F(DeviceConnectionTest, TheCatchUpRunsMissedJobsInOrderThenRefreshesTheOffers)
{
    const auto connection = connect();
    ASSERT_TRUE(online(*connection));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return handler->offers.size() == 1; }));
    const QByteArray job = R"({"id":"%1","kind":"shortcut.run","args":{},"needsConfirm":false,"expiresAt":1})";
    service.on("GET", "/device/jobs", Reply::json(200, "{\"jobs\":[" + QByteArray(job).replace("%1", "m1") + "," + QByteArray(job).replace("%1", "m2") + "]}"));
    awaitTask(connection->pollOnce());
    ASSERT_EQ(handler->ran.size(), 2u);
    EXPECT_EQ(handler->ran[0].id, "m1");
    EXPECT_EQ(handler->ran[1].id, "m2");
    EXPECT_EQ(handler->offers.size(), 2u);
    EXPECT_EQ(service.requests("/device/jobs").at(0).target, "/device/jobs");

    awaitTask(connection->sendState(true));
    EXPECT_TRUE(received(R"({"active":true,"type":"state"})"));
}

TEST_F(DeviceConnectionTest, TheOffersAreReplacedAfterEachConnectAndAFailedFetchEmptiesThem)
{
    service.on("GET", "/device/approvals", Reply::json(200, "{\"approvals\":[" + pendingApproval("a1") + "]}"));
    const auto connection = connect();
    ASSERT_TRUE(online(*connection));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return handler->offers.size() == 1; }));
    ASSERT_EQ(handler->offers[0].size(), 1u);
    EXPECT_EQ(handler->offers[0][0].id(), "a1");
    EXPECT_EQ(handler->offers[0][0].digest, "d-a1");

    service.on("GET", "/device/approvals", Reply::json(500, R"({"error":"Down."})"));
    peer.drop();
    ASSERT_TRUE(online(*connection, 2));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return handler->offers.size() == 2; }));
    EXPECT_TRUE(handler->offers[1].empty()) << "a failed fetch clears the offers";
    EXPECT_EQ(connection->state(), DeviceConnection::State::online) << "and leaves the link up";
}

TEST_F(DeviceConnectionTest, FramesWaitUntilTheApprovalsFetchedAfterHelloAreHandedOver)
{
    // The list is older than the decision the service sends right after the link comes up.
    Reply slow = Reply::json(200, "{\"approvals\":[" + pendingApproval("a1") + "]}");
    slow.delay = 300ms;
    service.on("GET", "/device/approvals", slow);
    const auto connection = connect();
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return connection->state() == DeviceConnection::State::online; }));
    peer.sendText(R"({"type":"decision","jobId":"a1"})");
    peer.sendText(jobFrame("j1"));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return handler->handled.size() == 1; }));
    EXPECT_EQ(handler->offersWhenHandled, std::vector<size_t> { 1 }) << "the decision was handled before the list";
    EXPECT_TRUE(received(got("j1"))) << "a job held during the fetch is acknowledged after it";
}

TEST_F(DeviceConnectionTest, AMessageOverTheCapClosesWith1009AndTheLinkComesBack)
{
    const qint64 half = DeviceConnection::maxMessageBytes / 2 + 1;
    const struct {
        const char* name;
        std::function<void()> send;
    } cases[] = {
        { "one frame", [&] { peer.sendText(QByteArray(DeviceConnection::maxMessageBytes + 1, ' ')); } },
        { "a message in two frames", [&] {
             peer.sendFrame(0x1, QByteArray(half, ' '), false);
             peer.sendFrame(0x0, QByteArray(half, ' '), true);
         } },
    };
    const auto connection = connect();
    size_t links = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(online(*connection, links));
        c.send();
        ASSERT_TRUE(online(*connection, ++links));
        const std::vector<int>& codes = peer.links()[links - 2]->closeCodes;
        EXPECT_EQ(codes.empty() ? 0 : codes.front(), 1009);
    }
    peer.sendText(jobFrame("after"));
    EXPECT_TRUE(received(got("after")));
    EXPECT_TRUE(handler->handled.empty());
}

TEST_F(DeviceConnectionTest, TheBackoffStartsAgainOnceTheLinkIsOnline)
{
    peer.refuseUpgrades(500);
    const auto connection = connect();
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return connection->backoff().attempt >= 3; }));
    peer.refuseUpgrades(0);
    ASSERT_TRUE(online(*connection));
    EXPECT_EQ(connection->backoff().attempt, 0) << "coming online resets the back-off";

}

TEST_F(DeviceConnectionTest, AGotThatCannotBeSentKeepsTheJobFromRunning)
{
    // A decision and a job with the service's close right behind them: both are handled after the
    // device has answered the close, so the decision still reaches the runner and the job's "got"
    // cannot go out. The service keeps the closed connection until the device ends it, long after the
    // claim wait, so a job held for its claim anyway would run when that wait passed.
    const auto connection = connect({ 60s, 60s, 1ms, 1ms });
    ASSERT_TRUE(online(*connection));
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return handler->offers.size() == 1; }));
    peer.lingerAfterClose(true);
    peer.sendRaw(WebSocketPeer::frame(0x1, R"({"type":"decision","jobId":"a1"})")
        + WebSocketPeer::frame(0x1, jobFrame("late")) + WebSocketPeer::frame(0x8, QByteArray("\x03\xe8", 2)));
    ASSERT_TRUE(online(*connection, 2));
    ASSERT_EQ(handler->handled.size(), 1u);
    EXPECT_TRUE(handler->handled[0].as<InboundMessage::Decision>());
    const auto& texts = peer.links().front()->texts;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), got("late")), texts.end());
    EXPECT_FALSE(handler->handledJob("late")) << "a job whose claim was never acknowledged ran";
}

TEST_F(DeviceConnectionTest, ANudgeNeverPostponesTheCloseOfAPendingCheck)
{
    peer.withholdPongs(true);
    const auto connection = connect({ 60s, 300ms, 60s, 1ms });
    ASSERT_TRUE(online(*connection));
    // Nudges come faster than the pong wait: each starts a check of its own, and the first one's
    // deadline still closes the silent link.
    QTimer nudging;
    QObject::connect(&nudging, &QTimer::timeout, [&] {
        if (peer.links().size() == 1)
            connection->nudge();
    });
    nudging.start(100);
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !peer.links().front()->closeCodes.empty(); }));
    EXPECT_EQ(peer.links().front()->closeCodes, std::vector<int> { 1001 });
    EXPECT_GE(peer.links().front()->pings, 2);
}

TEST_F(DeviceConnectionTest, NoPeriodOfTheLinkEndsEarly)
{
    using Clock = std::chrono::steady_clock;
    const auto atLeast = [](Clock::duration elapsed, std::chrono::milliseconds period) {
        return elapsed >= period ? testing::AssertionSuccess()
                                 : testing::AssertionFailure()
                << std::chrono::duration<double, std::milli>(elapsed).count() << " ms of " << period.count() << " ms";
    };
    std::vector<Clock::time_point> fetched;
    service.on("GET", "/device/approvals", [&](const RecordedRequest&) {
        fetched.push_back(Clock::now());
        return Reply::json(200, R"({"approvals":[]})");
    });

    // Claim waits, started a twelfth of a second apart so that they fall at every phase of the clock.
    const LinkTiming claims { 60s, 60s, 500ms, 1ms };
    std::vector<Clock::time_point> sent;
    {
        const auto connection = connect(claims);
        ASSERT_TRUE(online(*connection));
        for (int i = 0; i < 12; ++i) {
            sent.push_back(Clock::now());
            peer.sendText(jobFrame(QByteArray::number(i).constData()));
            QDeadlineTimer pause(42ms);
            WebSocketPeer::waitUntil([&] { return pause.hasExpired(); });
        }
        ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return handler->handled.size() == 12; }));
        for (int i = 0; i < 12; ++i)
            EXPECT_TRUE(atLeast(handler->jobHandledAt.at(QString::number(i)) - sent[i], claims.claimWait)) << "claim wait " << i;
        connection->stop();
    }

    // A silent peer: each link is closed one keep-alive period and one pong wait after its approvals
    // came, and the next one opens one back-off step after that. Both are measured from the answer to
    // the fetch, which the device has before it starts the keep-alive.
    const LinkTiming silence { 250ms, 250ms, 60s, 500ms };
    peer.withholdPongs(true);
    const size_t first = peer.links().size();
    fetched.clear();
    const auto connection = connect(silence);
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return peer.links().size() >= first + 4 && fetched.size() >= 4; }, 20000));
    for (size_t i = 0; i < 3; ++i) {
        const WebSocketPeer::Link& link = *peer.links()[first + i];
        ASSERT_TRUE(link.closeFrameAt);
        EXPECT_TRUE(atLeast(*link.closeFrameAt - fetched[i], silence.pingEvery + silence.pongWithin)) << "link " << i;
        EXPECT_TRUE(atLeast(peer.links()[first + i + 1]->openedAt - fetched[i],
            silence.pingEvery + silence.pongWithin + silence.backoffSecond))
            << "back-off " << i;
    }
}

TEST(Backoff, DoublesUpToAMinuteAndStartsAgainAfterReset)
{
    Backoff backoff;
    const double expected[] = { 1, 2, 4, 8, 16, 32, 60, 60 };
    for (const double delay : expected)
        EXPECT_DOUBLE_EQ(backoff.next(0), delay);
    EXPECT_DOUBLE_EQ(backoff.next(0.2), 72);
    backoff.reset();
    EXPECT_DOUBLE_EQ(backoff.next(0.1), 1.1);
    for (int i = 0; i < 1000; ++i) {
        const double jitter = Backoff::systemJitter();
        ASSERT_TRUE(jitter >= 0 && jitter <= 0.2) << jitter;
    }
}

TEST_F(DeviceConnectionTest, ARefusedCertificateIsLoggedWithItsReasonAndRetried)
{
    TestService stranger(TestService::Authority::untrusted);
    WebSocketPeer strangerPeer(stranger);
    testing::internal::CaptureStderr();
    DeviceConnection connection(DeviceAPI(stranger.url(), std::make_shared<NetworkTransport>(), tokens, QStringLiteral("1.0 (1)")),
                                handler, QStringList { "a" }, QStringList { "n" }, LinkTiming { 60s, 60s, 60s, 1ms },
                                [] { return 0.0; });
    int offline = 0;
    connection.observe([&](DeviceConnection::State state) { offline += state == DeviceConnection::State::offline; });
    connection.start();
    const bool retried = WebSocketPeer::waitUntil([&] { return offline >= 2; });
    connection.stop();
    const QString standardError = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(retried);
    EXPECT_TRUE(strangerPeer.links().empty());
    EXPECT_TRUE(standardError.contains(QStringLiteral("TLS with 127.0.0.1 failed: ")
                                       + QSslError(QSslError::UnableToGetLocalIssuerCertificate).errorString()))
        << standardError.toStdString();
    EXPECT_TRUE(tokens->load()) << "a refused certificate leaves the device paired";
}
