/*
 * Lets the device program find, pair with and drive a fake Apple TV, with jobs sent over a link.
 * SetUp publishes the fake through avahi-publish and waits until the entry stands, so the program
 * can find it by browsing the network. The main test is one long sequence: listing, a failed and a
 * good pairing, then status, apps, opening and keys, which all rest on that pairing. At the end it
 * checks the messages the fake received, not just the answers to the jobs.
 */
#include "FakeAppleTV/FakeAppleTV.h"
#include "FakeAppleTV/FakePairing.h"
#include "FakeAppleTV/FakeRemote.h"
#include "HeadlessHarness.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using namespace tandrel;
using namespace tandrel::test;

namespace {

const QString turnedOff = "Apple TV is turned off in the Tandrel app on this device. Only the user can turn it on there.";

// The device program finding the fake Apple TV through an Avahi daemon of its own: ctest runs this
// suite under tests/support/avahi-namespace, where the fake is published as an Apple TV.
class AppleTVInAvahiNamespace : public HeadlessHarness {
protected:
    // Done here and not in the constructor because ASSERT can't be used there. A fatal failure in
    // SetUp also keeps the test body from running.
    void SetUp() override
    {
        ASSERT_EQ(qgetenv("TANDREL_AVAHI_NAMESPACE"), "1") << "run under tests/support/avahi-namespace (as root)";
        serveDevice();
        // Puts standard error into the same stream, so the wait below finds its word whichever one
        // it is written to.
        publisher.setProcessChannelMode(QProcess::MergedChannels);
        // Published under the fake's own port. The rpMd entry is where the model in the list
        // answer comes from.
        publisher.start("avahi-publish", { "-s", "Living Room", "_companion-link._tcp", QString::number(appleTV.port()),
            "rpMd=AppleTV6,2", "rpMRtID=TV-1" });
        ASSERT_TRUE(publisher.waitForStarted());
        // What was read is added up over the polls, so the word is found even when it arrives in
        // two pieces.
        ASSERT_TRUE(waitUntil([this] { return published.append(publisher.readAll()).contains("Established"); }))
            << published.constData();
    }
    void TearDown() override
    {
        publisher.terminate();
        publisher.waitForFinished(2000);
    }

    void startLinked(QStringList switches)
    {
        start(QStringList { "--pair", "ABCD-2345", "--name", "Studio" } + switches);
        ASSERT_TRUE(link.hello()) << errors.constData();
    }
    std::string ask(const QString& id, const QString& kind, JSONObject args = {})
    {
        return outcome(link.ask(id, kind, std::move(args), true));
    }

    // Comes first because pairing and remote attach to it.
    fake::FakeAppleTV appleTV;
    fake::FakePairing pairing { appleTV };
    fake::FakeRemote remote { appleTV };
    QProcess publisher;
    QByteArray published;
    JobLink link { service };
};

} // namespace

TEST_F(AppleTVInAvahiNamespace, isRefusedWhileAppControlIsOff)
{
    startLinked({});
    EXPECT_FALSE(link.capabilities().contains("appletv"));
    // Numbers the job IDs off-1 to off-6, one for each kind.
    int n = 0;
    for (const char* kind : { "appletv.list", "appletv.pair", "appletv.status", "appletv.apps", "appletv.open", "appletv.keys" })
        EXPECT_EQ(ask(QString("off-%1").arg(++n), kind), failure(turnedOff, "blocked")) << kind;
    // All six jobs were refused before anything was sent to the Apple TV.
    EXPECT_EQ(appleTV.connections(), 0);
}

TEST_F(AppleTVInAvahiNamespace, findsPairsAndDrivesTheAppleTV)
{
    startLinked({ "--on", "appControl" });
    EXPECT_TRUE(link.capabilities().contains("appletv"));
    EXPECT_EQ(ask("list", "appletv.list"),
        success({ { "devices", JSONValue::array({ JSONValue::object({ { "name", "Living Room" }, { "model", "AppleTV6,2" },
                                                     { "on_network", true }, { "paired", false } }) }) } }))
        << errors.constData();

    // The answer to a pairing call without a code. It is expected twice, since a wrong code ends
    // the attempt and pairing has to start afresh.
    const JSONObject shown { { "device", "Living Room" }, { "code_shown", true },
        { "next", "The Apple TV now shows a 4-digit code. Ask the user for it, then call appletv_pair again with device and code." } };
    EXPECT_EQ(ask("pair-1", "appletv.pair"), success(shown)) << errors.constData();
    // A call with a code finishes the attempt that pair-1 began.
    EXPECT_EQ(ask("pair-2", "appletv.pair", { { "code", "0000" } }),
        failure("That code didn't match. Pair again and enter the code the Apple TV shows now.", "failed"));
    EXPECT_EQ(ask("pair-3", "appletv.pair"), success(shown));
    EXPECT_EQ(ask("pair-4", "appletv.pair", { { "code", "1234" } }), success({ { "device", "Living Room" }, { "paired", true } }))
        << errors.constData();
    // Pairing began twice, but just the attempt with the right code leaves a controller behind.
    ASSERT_EQ(pairing.controllers().size(), 1);
    EXPECT_EQ(pairing.controllers()[0].name, "Tandrel");

    remote.apps = { { "com.example.films", fake::Value::of("Films") }, { "com.example.music", fake::Value::of("Music") } };
    EXPECT_EQ(ask("status", "appletv.status"), success({ { "device", "Living Room" }, { "power", "awake" } })) << errors.constData();
    EXPECT_EQ(ask("apps", "appletv.apps"),
        success({ { "device", "Living Room" },
            { "apps", JSONValue::array({ JSONValue::object({ { "id", "com.example.films" }, { "name", "Films" } }),
                          JSONValue::object({ { "id", "com.example.music" }, { "name", "Music" } }) }) } }));
    // Matches the app's name without regard to case. "woke" is false because the Apple TV was
    // already awake.
    EXPECT_EQ(ask("open", "appletv.open", { { "app", "music" } }),
        success({ { "device", "Living Room" }, { "opened", "Music" }, { "woke", false } }));
    EXPECT_EQ(ask("keys", "appletv.keys", { { "keys", JSONValue::array({ "up", "select" }) } }),
        success({ { "device", "Living Room" }, { "pressed", JSONValue::array({ "up", "select" }) } }));

    ASSERT_EQ(remote.requests("_launchApp").size(), 1);
    // The job gave a name, but the launch message carries the bundle ID.
    EXPECT_EQ(remote.requests("_launchApp")[0].content["_bundleID"].text, "com.example.music");
    const auto presses = remote.requests("_hidC");
    // Two messages for each key, so 0 and 1 belong to "up", 2 and 3 to "select".
    ASSERT_EQ(presses.size(), 4);
    EXPECT_EQ(presses[0].content["_hidC"].integer, 1);
    EXPECT_EQ(presses[2].content["_hidC"].integer, 6);
    // The pause between the two keys, measured on the fake's own clock.
    EXPECT_GE(presses[2].at - presses[1].at, 200);
    EXPECT_EQ(remote.requests("FetchAttentionState").size(), 2) << "status, and the check before opening";
}
