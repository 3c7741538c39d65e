/*
 * Checks the model behind the overview without loading its QML. The tests change the harness, by a
 * stored token, running jobs, an installed app bundle or log entries, and read the result back
 * through the pane: status texts, the working flag, the tiles and the recent list. Flipping a tile
 * goes the other way, from the pane into the settings and the log. Tiles are addressed by
 * position, so their order matters to several tests.
 */
#include "Tandrel/Panes/OverviewPaneModel.h"

#include "DeviceBridge/Cloud/KeychainTokenStore.h"
#include "Platform/MemoryKeychain.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/App/RunningJobs.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Kit/AppleAppIcon.h"
#include "Tandrel/Kit/ConnectionBadgeModel.h"
#include "support/AppBundles.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

std::unique_ptr<OverviewPaneModel> overviewOf(WindowHarness& harness)
{
    auto pane = std::make_unique<OverviewPaneModel>();
    // The pane gets the address of the harness's environment, so the harness has to be alive while
    // a test uses the pane.
    pane->setEnvironment(&harness.environment());
    return pane;
}

QVariantMap tile(const OverviewPaneModel& pane, int index)
{
    // The list is asked for anew on each call, so a caller that polls sees the present state. The
    // index has to be within the list, because at() does not tolerate one outside it.
    return pane.tileList().at(index).toMap();
}

} // namespace

TEST(OverviewPaneModel, TheStatusFollowsThePairing)
{
    WindowHarness unpaired;
    auto pane = overviewOf(unpaired);
    EXPECT_FALSE(pane->paired());
    EXPECT_EQ(pane->statusWord(), "Not connected");
    EXPECT_EQ(pane->statusLine(), "Your AI agent can't reach this Mac yet.");

    // A device token kept from an earlier start, and a service the Mac has not reached yet.
    auto keychain = std::make_shared<MemoryKeychain>();
    // The token is saved before the harness is built on this keychain, so the app has it from its
    // first moment.
    KeychainTokenStore::deviceToken(keychain, "app.tandrel.windows").save("device-1");
    WindowHarness paired({ .keychain = keychain,
        .info = { { QStringLiteral("BridgeConnectorURL"), JSONValue(QStringLiteral("https://127.0.0.1:9/")) } } });
    pane = overviewOf(paired);
    EXPECT_TRUE(pane->paired());
    // Pairing and reachability are separate: the stored token is enough for Ready, while the badge
    // below, fed from the same pane, reports the service as offline.
    EXPECT_EQ(pane->statusWord(), "Ready");
    EXPECT_EQ(pane->statusLine(), "You choose what asks you first in your AI agent's settings.");
    ConnectionBadgeModel badge;
    badge.setState(pane->bridgeState());
    EXPECT_EQ(badge.word(), "Offline, retrying");
}

TEST(OverviewPaneModel, WorkingWhileAnAgentActionRuns)
{
    WindowHarness harness;
    const auto pane = overviewOf(harness);
    int told = 0;
    QObject::connect(pane.get(), &OverviewPaneModel::workingChanged, [&told] { ++told; });
    EXPECT_FALSE(pane->working());
    harness.model().running().started("job-1", "Run the shortcut “Backup”");
    harness.model().running().started("job-2", "Read Notes");
    EXPECT_TRUE(pane->working());
    // One job is still running, so the flag has to stay on. A plain switch turned off by the first
    // finish would fail here.
    harness.model().running().finished("job-1");
    EXPECT_TRUE(pane->working());
    harness.model().running().finished("job-2");
    EXPECT_FALSE(pane->working());
    // One signal for going on and one for going off are needed. Further signals in between, as
    // when the second job starts, are allowed.
    EXPECT_GE(told, 2);
}

TEST(OverviewPaneModel, TheFiveTilesWithTheirTextsGlyphsAndPlaces)
{
    WindowHarness harness;
    const auto pane = overviewOf(harness);
    struct Row {
        const char* title;
        const char* detail;
        const char* glyph;
        const char* destination;
    };
    // The rows stand in tile order, and other tests rely on it: position 0 is the apps tile, 1 is
    // Messages and 4 is Passwords.
    const Row rows[] = {
        { "Apps and Safari", "Open, read and work in your apps, with Music and TV.", "mac", "apps" },
        { "Messages", "Read conversations and send messages. You choose what asks you first in your AI agent's settings.", "messages", "appleApps" },
        { "Reminders", "See, add, change, complete and delete reminders.", "reminders", "appleApps" },
        { "Photos", "See photos and albums, save images, organize and delete.", "photos", "appleApps" },
        { "Passwords", "Used to sign you in to websites. Your passwords are never shown.", "keychain", "appleApps" },
    };
    // This has to stop the test on a wrong size, since the loops below read positions 0 to 4.
    ASSERT_EQ(pane->tileList().size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].title);
        const QVariantMap shown = tile(*pane, i);
        EXPECT_EQ(shown["title"], rows[i].title);
        EXPECT_EQ(shown["detail"], rows[i].detail);
        EXPECT_EQ(shown["glyph"], rows[i].glyph);
        EXPECT_EQ(shown["destination"], rows[i].destination);
        // In a new harness the tiles start switched off, which is what gives the flip test its
        // meaning.
        EXPECT_FALSE(shown["on"].toBool());
    }
    // Once fixed, an icon is kept for the process, so only the tile whose app the next test installs
    // is left out here.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tile(*pane, i)["iconBundleID"], "") << rows[i].title;
}

TEST(OverviewPaneModel, ATileShowsTheIconOfAnInstalledApp)
{
    WindowHarness harness;
    const auto pane = overviewOf(harness);
    const QString bundle = harness.folder() + "/platform/Applications/Passwords.app";
    // Asking before the app exists shows that a miss is not remembered: the same pane has to find
    // the icon once the bundle is there.
    EXPECT_EQ(tile(*pane, 4)["iconBundleID"], "");
    ASSERT_TRUE(writeAppBundle(bundle, QStringLiteral("com.apple.Passwords")));
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(QDir().mkpath(bundle + "/Contents/Resources"));
    // The picture is in place before the tile is read again, so the first successful lookup finds
    // a complete bundle.
    ASSERT_TRUE(picture.save(bundle + "/Contents/Resources/AppIcon.png"));
    EXPECT_EQ(tile(*pane, 4)["iconBundleID"], "com.apple.Passwords");
}

TEST(OverviewPaneModel, AFlippedTileIsStoredLoggedAndShown)
{
    WindowHarness harness;
    const auto pane = overviewOf(harness);
    // The log keeps its newest entry at the front. The empty case is handled first because front()
    // on an empty container is undefined.
    const auto newest = [&] { return harness.model().log().entries().empty() ? QString() : harness.model().log().entries().front().text; };
    pane->setTile(1, true);
    // The new state may show some time after setTile returns, so it is waited for before the log
    // is read.
    EXPECT_TRUE(WindowHarness::waitFor([&] { return tile(*pane, 1)["on"].toBool(); }));
    EXPECT_EQ(newest(), "Messages for your AI agent: on");
    pane->setTile(0, true);
    EXPECT_TRUE(WindowHarness::waitFor([&] { return tile(*pane, 0)["on"].toBool(); }));
    // The logged name is not the tile's title here: the tile called Apps and Safari is logged
    // under the name of its switch.
    EXPECT_EQ(newest(), "Let your AI agent use apps: on");
}

TEST(OverviewPaneModel, TheRecentListHoldsTheEightNewestEntries)
{
    WindowHarness harness;
    const auto pane = overviewOf(harness);
    EXPECT_EQ(pane->recent()->count(), 0);
    // Row by row: the list's rows on screen stay and only the new one is made.
    int resets = 0;
    QObject::connect(pane->recent(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    for (int i = 1; i <= 12; ++i)
        harness.model().log().add(ActivityLog::Kind::action, QString::number(i));
    // Twelve entries are added and eight fit, so the rows run from 12 down to 12 - 8 + 1 = 5.
    ASSERT_EQ(pane->recent()->count(), 8);
    EXPECT_EQ(pane->recent()->data(pane->recent()->index(0), ActivityListModel::textRole), "12");
    EXPECT_EQ(pane->recent()->data(pane->recent()->index(7), ActivityListModel::textRole), "5");
    // Checked before the clear below, so it covers the twelve additions, including the four that
    // each push an old row out, and leaves open how the list empties.
    EXPECT_EQ(resets, 0);

    harness.model().log().clear();
    EXPECT_EQ(pane->recent()->count(), 0);
}
