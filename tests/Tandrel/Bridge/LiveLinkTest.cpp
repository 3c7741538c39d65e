/*
 * Drives a LiveLink over the network transport against a TestService with a WebSocketPeer on it.
 * The fixture answers the approvals request with an empty list and collects the states the link
 * reports; the tests then wait on the newest state and on the texts and close codes the peer keeps
 * for its links. One test takes a link from its first hello through replacement to being dropped,
 * the other follows a refused upgrade to the loss of the stored token.
 */
#include "Tandrel/Bridge/LiveLink.h"

#include "DeviceBridge/Cloud/ConnectionBox.h"
#include "DeviceBridge/Cloud/LinkHandler.h"
#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "support/TestService.h"
#include "support/WebSocketPeer.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// A handler that takes every message and does nothing with it.
class IdleHandler : public LinkHandler {
public:
    QCoro::Task<> handle(InboundMessage) override { co_return; }
    QCoro::Task<> run(Job) override { co_return; }
    QCoro::Task<> replaceOffers(std::vector<PendingApproval>) override { co_return; }
};

class LiveLinkTest : public testing::Test {
protected:
    LiveLinkTest()
    {
        service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
        QObject::connect(
            &link, &LiveLink::stateChanged, [this](DeviceConnection::State state) { states.push_back(state); });
    }

    // Parses the first text the peer got on that link. It needs a link at the index with at least
    // one text, so the tests wait for texts before calling it.
    JSONValue hello(size_t index) const
    {
        return JSONValue::parse(QByteArrayView(peer.links().at(index)->texts.front()));
    }

    // The order matters: peer attaches to service, and link is built from the service's address
    // and tokens.
    TestService service;
    WebSocketPeer peer { service };
    std::shared_ptr<MemoryTokenStore> tokens = std::make_shared<MemoryTokenStore>(QStringLiteral("stored"));
    LiveLink link { DeviceAPI(service.url(), std::make_shared<NetworkTransport>(), tokens),
        DeviceConnection::Timing {} };
    std::shared_ptr<IdleHandler> handler = std::make_shared<IdleHandler>();
    std::vector<DeviceConnection::State> states;
};

} // namespace

TEST_F(LiveLinkTest, AChangedSetOfCapabilitiesReplacesTheLink)
{
    link.announce({ "ignored" });
    EXPECT_EQ(link.announced(), std::nullopt) << "announcing without a link opened one";

    link.start(handler, { "first" });
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] {
        return !states.empty() && states.back() == DeviceConnection::State::online && !peer.last().texts.empty();
    }));
    EXPECT_EQ(link.box()->connection->state(), DeviceConnection::State::online);
    // The test announced one capability and the hello carries two: "runs-unasked" is added after
    // the announced ones.
    EXPECT_EQ(hello(0)["capabilities"], JSONValue(JSONArray { "first", "runs-unasked" }));
    EXPECT_FALSE(hello(0)["needs"]);

    const size_t seen = states.size();
    link.announce({ "first" });
    EXPECT_EQ(states.size(), seen) << "the same capabilities replaced the link";
    link.announce({ "first", "second" });
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return peer.links().size() == 2 && !peer.last().texts.empty(); }));
    EXPECT_EQ(hello(1)["capabilities"], JSONValue(JSONArray { "first", "second", "runs-unasked" }));
    // The old link's close is waited for separately, because it may reach the peer after the new
    // link's hello. 1001 is the WebSocket code for going away.
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !peer.links().front()->closeCodes.empty(); }));
    EXPECT_EQ(peer.links().front()->closeCodes.front(), 1001);
    EXPECT_EQ(link.announced(), (QStringList { "first", "second" }));

    link.drop();
    EXPECT_EQ(link.box()->connection, nullptr) << "the result sink still finds a dropped link";
}

TEST_F(LiveLinkTest, ARefusedTokenIsReportedAsUnpaired)
{
    // Set before the start, so the first upgrade already meets the 401.
    peer.refuseUpgrades(401);
    link.start(handler, { "first" });
    ASSERT_TRUE(WebSocketPeer::waitUntil(
        [&] { return !states.empty() && states.back() == DeviceConnection::State::unpaired; }));
    EXPECT_FALSE(tokens->load()) << "the refused token is still stored";
}
