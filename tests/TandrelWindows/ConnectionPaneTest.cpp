/*
 * Tests the Connection tab of the settings window against a local service and the peer at the
 * other end of its live link. Each test calls open first, which fills the keychain, starts the
 * model and shows the tab, paired or not. The tests then click through disconnecting or pairing
 * and compare what the tab shows with the stored token, the activity log and the traffic the
 * service and peer saw. Changes that arrive through the model or the link are waited for, not read
 * at once.
 */
#include "DeviceBridge/Cloud/KeychainTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "Platform/MemoryKeychain.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "support/TestService.h"
#include "support/UndeletableKeychain.h"
#include "support/WebSocketPeer.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QAccessible>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

const QString identifier = QStringLiteral("app.tandrel.windows");

// The settings window over the TLS test service and its live-link peer, with this Mac paired when
// the keychain holds a device token.
class ConnectionPaneTest : public testing::Test {
protected:
    // Has to run before the other helpers, since the keychain, harness and window are null until
    // then. Taking the keychain as an argument lets a test pass one that behaves differently on
    // deletion.
    void open(std::shared_ptr<MemoryKeychain> keys, bool paired)
    {
        keychain = std::move(keys);
        // The token is stored before the model starts, so that the model finds this Mac already
        // paired.
        if (paired)
            KeychainTokenStore::deviceToken(keychain, identifier).save("stored-device-token");
        WindowHarness::Options options;
        options.adjust = [this](AppModel::Environment& environment) {
            JSONObject members = environment.info.members();
            members.insert_or_assign("BridgeConnectorURL", JSONValue(service.url().toString()));
            environment.info = AppInfo(std::move(members));
            environment.keychain = keychain;
            environment.transport = std::make_shared<NetworkTransport>();
        };
        harness = std::make_unique<WindowHarness>(std::move(options));
        harness->defaults().setValue("td.capture.deviceName", "Studio");
        harness->model().start();
        // Chosen before the window opens, so the tests find the Connection tab without clicking to
        // it.
        harness->defaults().setValue("settings.tab", "connection");
        window = harness->open("settings");
        ASSERT_NE(window, nullptr) << qPrintable(harness->errors());
    }

    QString badge() const { return WindowHarness::find(window, "connectionBadge")->property("text").toString(); }
    // An item that does not exist counts as not shown, so a false result covers both a hidden
    // section and one that was never created.
    bool shown(const char* name) const
    {
        QQuickItem* item = WindowHarness::find(window, name);
        return item && item->isVisible();
    }
    // Reads the keychain through a new store, not through the model, and gives nullopt when no
    // token is there.
    std::optional<QString> storedToken() const { return KeychainTokenStore::deviceToken(keychain, identifier).load(); }
    // Prepending reverses the log, so front() is the last entry that entries() returns. The kind
    // is left out; only the text is compared.
    QStringList lines() const
    {
        QStringList texts;
        for (const auto& entry : harness->model().log().entries())
            texts.prepend(entry.text);
        return texts;
    }
    // Returns once the confirmation has been clicked, without waiting for its outcome, so callers
    // wait for the change they expect. It is void because ASSERT_TRUE can only be used in a
    // function that returns nothing.
    void confirmDisconnect()
    {
        WindowHarness::click(WindowHarness::find(window, "disconnect"));
        ASSERT_TRUE(WindowHarness::waitFor([&] { return shown("confirmDisconnect"); }));
        WindowHarness::click(WindowHarness::find(window, "confirmDisconnect"));
    }

    // The peer is built on the service and so follows it. The harness is declared after the
    // service, peer and keychain, and is therefore destroyed before them.
    TestService service;
    WebSocketPeer peer { service };
    std::shared_ptr<MemoryKeychain> keychain;
    std::unique_ptr<WindowHarness> harness;
    QQuickWindow* window = nullptr;
};

} // namespace

TEST_F(ConnectionPaneTest, APairedMacShowsItsNameAndTheLinksStateAsItChanges)
{
    open(std::make_shared<MemoryKeychain>(), true);
    ASSERT_TRUE(shown("thisMacSection"));
    EXPECT_FALSE(shown("connectSection"));
    EXPECT_EQ(WindowHarness::find(WindowHarness::find(window, "thisMacRow"), "line0")->property("text"), "Studio");
    EXPECT_EQ(WindowHarness::find(WindowHarness::find(window, "thisMacSection"), "sectionFooter")->property("text"),
        "Your AI agent can ask this Mac to do the things you turned on. You choose what asks you first in your AI agent's settings.");

    // The first half guards the second: last() is only asked once a link exists.
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !peer.links().empty() && !peer.last().texts.empty(); }));
    EXPECT_TRUE(peer.last().texts.front().contains("\"hello\""));
    EXPECT_TRUE(WindowHarness::waitFor([&] { return badge() == "Connected"; })) << qPrintable(badge());
    // Cuts the link from the service's side. The Mac stays paired, so the badge has to speak of
    // retrying.
    peer.drop();
    EXPECT_TRUE(WindowHarness::waitFor([&] { return badge() == "Offline, retrying"; })) << qPrintable(badge());
}

TEST_F(ConnectionPaneTest, DisconnectAsksFirstAndCancellingChangesNothing)
{
    open(std::make_shared<MemoryKeychain>(), true);
    QQuickItem* button = WindowHarness::find(window, "disconnect");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("text"), "Disconnect…");
    // A screen reader gets the full name of the action, while the visible label is only
    // "Disconnect…".
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), "Disconnect this Mac");
    WindowHarness::click(button);
    ASSERT_TRUE(WindowHarness::waitFor([&] { return shown("disconnectMessage"); }));
    EXPECT_EQ(WindowHarness::find(window, "disconnectTitle")->property("text"), "Disconnect this Mac?");
    EXPECT_EQ(WindowHarness::find(window, "disconnectMessage")->property("text"),
        "Your AI agent can no longer reach this Mac. To connect again you need a new code.");

    WindowHarness::click(WindowHarness::find(window, "cancelDisconnect"));
    EXPECT_TRUE(WindowHarness::waitFor([&] { return !shown("disconnectMessage"); }));
    // Cancelling is checked in three places: the stored token, the model's pairing and the log,
    // which must have no entry at all.
    EXPECT_EQ(storedToken(), "stored-device-token");
    EXPECT_TRUE(harness->model().bridge().isPaired());
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(ConnectionPaneTest, DisconnectingForgetsTheTokenClosesTheLinkAndShowsTheWayToConnect)
{
    open(std::make_shared<MemoryKeychain>(), true);
    // Each connection first fetches the waiting approvals.
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !service.requests("/device/approvals").empty(); }));
    const size_t requests = service.requests().size();

    confirmDisconnect();
    ASSERT_TRUE(WindowHarness::waitFor([&] { return shown("connectSection"); }));
    EXPECT_FALSE(shown("thisMacSection"));
    EXPECT_EQ(WindowHarness::find(WindowHarness::find(window, "connectSection"), "sectionHeader")->property("text"),
        QString("Connect this Mac").toUpper());
    EXPECT_EQ(WindowHarness::find(window, "connectText")->property("text"),
        "Ask your AI agent: “Connect my Mac to Tandrel.” It shows an 8-character code. Type it here within 10 minutes.");
    EXPECT_TRUE(shown("nameField"));
    EXPECT_TRUE(shown("pairingConnect"));
    EXPECT_EQ(storedToken(), std::nullopt);
    EXPECT_EQ(lines(), QStringList { "Disconnected this Mac" });
    EXPECT_TRUE(WebSocketPeer::waitUntil([&] { return peer.last().closed; }));
    // Nothing signals that a request was not sent, so the test allows some time for one to arrive
    // before it looks.
    WindowHarness::wait(100);
    // Starts at the earlier count: with 3 requests before the disconnect, index 3 is the first new
    // one. Each new one is a failure that prints its request line, and with none the loop does not
    // run.
    for (size_t i = requests; i < service.requests().size(); ++i)
        ADD_FAILURE() << "the service was told " << service.requests()[i].line.constData();
}

// Here the token survives the attempt to remove it. The Mac must then stay paired and connected,
// and the failure must show both in the log and on the General tab.
TEST_F(ConnectionPaneTest, ATokenTheKeychainKeepsLeavesTheMacPairedAndSaysSoOnGeneral)
{
    open(std::make_shared<UndeletableKeychain>(), true);
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return harness->model().bridge().state() == BridgeGlue::State::online; }));

    confirmDisconnect();
    const QString text = "Couldn't disconnect this Mac: ";
    // The log entry marks the end of the attempt. Checking the section and token earlier could
    // pass merely because nothing had happened yet.
    ASSERT_TRUE(WindowHarness::waitFor([&] { return !lines().isEmpty(); }));
    // Only the beginning is fixed, as the reason after the colon comes from the failure itself.
    EXPECT_TRUE(lines().front().startsWith(text)) << qPrintable(lines().join('\n'));
    EXPECT_TRUE(shown("thisMacSection"));
    EXPECT_EQ(storedToken(), "stored-device-token");
    EXPECT_TRUE(WindowHarness::waitFor([&] { return badge() == "Connected"; })) << qPrintable(badge());

    // Changing the setting switches the tab of the window that is already open.
    harness->defaults().setValue("settings.tab", "general");
    ASSERT_TRUE(WindowHarness::waitFor([&] { return shown("bridgeError"); }));
    // The notice repeats the whole log line, reason included.
    EXPECT_EQ(WindowHarness::find(WindowHarness::find(window, "bridgeError"), "noticeText")->property("text"), lines().front());
}

TEST_F(ConnectionPaneTest, ACodeTypedAndConnectedPairsThisMacAndTheTabTurnsPaired)
{
    // Registered before the window opens, so the reply is ready whenever the code is sent.
    service.on("POST", "/device/pair",
        Reply::json(200, R"({"device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false},"token":"fresh-device-token"})"));
    open(std::make_shared<MemoryKeychain>(), false);
    ASSERT_TRUE(shown("connectSection"));
    QQuickItem* name = WindowHarness::find(window, "nameField");
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->isVisible());
    WindowHarness::type(WindowHarness::find(window, "codeField"), "abcd2345");
    WindowHarness::click(WindowHarness::find(window, "pairingConnect"));

    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !service.requests("/device/pair").empty(); }));
    const QJsonObject body = QJsonDocument::fromJson(service.requests("/device/pair").front().body).object();
    // Compared with what the field holds, not with a fixed name, so the check is that the visible
    // name is the one sent.
    EXPECT_EQ(body.value("name").toString(), name->property("text").toString());
    EXPECT_EQ(body.value("platform").toString(), "macos");
    ASSERT_TRUE(WebSocketPeer::waitUntil([&] { return !peer.links().empty() && !peer.last().texts.empty(); }));
    EXPECT_TRUE(peer.last().texts.front().contains("\"hello\""));
    EXPECT_TRUE(WindowHarness::waitFor([&] { return shown("thisMacSection"); }));
    // The token comes from the pairing reply, and the link's hello above shows that the model went
    // online without a restart.
    EXPECT_EQ(storedToken(), "fresh-device-token");
}
