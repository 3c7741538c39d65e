/*
 * Loads the permission rows as bare QML items in a window harness and checks which control a row
 * shows, what its buttons do and when its refresh runs. The first test hands a single row its
 * state and pane as text; the other two build the whole set of rows over an environment adjusted
 * through Options, which are filled before the harness is built from them. Visible results arrive
 * through the event loop, so those two poll with waitFor after an action instead of comparing at
 * once.
 */
#include "DeviceBridge/Async/Sleep.h"
#include "Platform/DesktopWorkspace.h"
#include "Tandrel/App/AppModel.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

const QStringList controls { "allowButton", "progress", "allowedPill", "askedPill", "openSettingsButton" };

// The one control the row shows, or empty when it shows none or several.
QString shownControl(QQuickItem* row)
{
    QString shown;
    for (const QString& control : controls) {
        if (!WindowHarness::findAll(row, control).empty()) {
            // A second match gives the same empty answer as no match: with allowButton and
            // progress both found, the caller's comparison fails for either name.
            if (!shown.isEmpty())
                return {};
            shown = control;
        }
    }
    return shown;
}

} // namespace

TEST(MacPermissionRows, EachStateShowsItsControlAndOnlyARowWithASettingsPaneOffersIt)
{
    struct Row {
        const char* state;
        const char* pane;
        const char* control;
        const char* text;
    };
    // The two denied rows differ in what they are given only by their pane, so the pane alone
    // decides between openSettingsButton and allowButton.
    const Row rows[] = {
        { "notAsked", "accessibility", "allowButton", "Allow…" },
        { "asking", "automation", "progress", nullptr },
        { "allowed", "accessibility", "allowedPill", "Allowed" },
        { "denied", "automation", "openSettingsButton", "Open Settings…" },
        // Local Network has no pane: a refusal offers to ask again.
        { "denied", "", "allowButton", "Allow…" },
        { "asked", "", "askedPill", "Asked" },
    };
    WindowHarness harness;
    for (const Row& row : rows) {
        QQuickItem* item = harness.load(QStringLiteral("MacPermissionRow { width: 420; title: \"Music and TV\"; detail: \"To play\"; "
                                                       "permission: \"%1\"; settingsPane: \"%2\" }")
                                            .arg(row.state, row.pane),
            420, 80);
        ASSERT_NE(item, nullptr) << qPrintable(harness.errors());
        EXPECT_EQ(shownControl(item), row.control) << row.state << " " << row.pane;
        if (row.text)
            EXPECT_EQ(WindowHarness::find(item, row.control)->property("text").toString(), row.text) << row.state;
    }
}

TEST(MacPermissionRows, TheirButtonsAskAndOpenSettings)
{
    QTemporaryDir platform;
    QFile file(platform.filePath("desktop.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"trusted": false})");
    // Closing flushes the buffered text, so it is on disk before DesktopWorkspace gets the folder.
    file.close();
    // Shared with the harness, so the test can count requests and change the trust while the rows
    // run.
    auto desktop = std::make_shared<DesktopWorkspace>(platform.path(), platform.path());
    WindowHarness::Options options { desktop };
    options.adjust = [](AppModel::Environment& environment) {
        // Refuses whichever app is asked about, so the automation row has a denied state to show.
        environment.automationStatus = [](const QString&, bool) { return AutomationPermission::State::denied; };
    };
    WindowHarness harness(options);
    QQuickItem* rows = harness.load("MacPermissionRows { width: 480 }", 480, 240);
    ASSERT_NE(rows, nullptr) << qPrintable(harness.errors());
    QQuickItem* accessibility = WindowHarness::find(rows, "accessibilityRow");
    QQuickItem* localNetwork = WindowHarness::find(rows, "localNetworkRow");
    QQuickItem* automation = WindowHarness::find(rows, "automationRow");
    ASSERT_TRUE(accessibility && localNetwork && automation);
    EXPECT_EQ(shownControl(accessibility), "allowButton");

    WindowHarness::click(WindowHarness::find(accessibility, "allowButton"));
    EXPECT_EQ(desktop->trustRequests(), 1);
    EXPECT_EQ(harness.model().permissions().accessibility(), MacPermissions::State::asking);
    EXPECT_TRUE(WindowHarness::waitFor([&] { return shownControl(accessibility) == "progress"; }));

    // Granted in System Settings: the refresh while the rows show picks it up.
    desktop->setTrusted(true);
    // The refresh counted in the next test waits 1000 ms a round, so 5000 ms leaves room for
    // several.
    EXPECT_TRUE(WindowHarness::waitFor([&] { return shownControl(accessibility) == "allowedPill"; }, 5000));

    // On this machine nothing answers the browse, and the row reads "Asked" after it.
    WindowHarness::click(WindowHarness::find(localNetwork, "allowButton"));
    EXPECT_TRUE(WindowHarness::waitFor([&] { return shownControl(localNetwork) == "askedPill"; }, 5000));
    EXPECT_EQ(harness.defaults().boolValue(MacPermissions::localNetworkAskedKey), true);

    // Music and TV refused: the row opens the Automation settings.
    ASSERT_EQ(shownControl(automation), "openSettingsButton");
    WindowHarness::click(WindowHarness::find(automation, "openSettingsButton"));
    ASSERT_EQ(harness.opener().opened().size(), 1u);
    EXPECT_TRUE(harness.opener().opened().front().first.toString().contains("Privacy_Automation"));
}

TEST(MacPermissionRows, RefreshOnlyWhileTheyAreShown)
{
    // Captured by reference in the environment's callback, so it is declared before the harness
    // and outlives it.
    int refreshWaits = 0;
    WindowHarness::Options options;
    options.adjust = [&](AppModel::Environment& environment) {
        environment.permissionWait = [&](std::chrono::milliseconds duration, CancellationToken token) -> QCoro::Task<bool> {
            // Waits of another length are shortened below as well, but not counted as a refresh.
            if (duration == 1000ms)
                ++refreshWaits;
            // 2 ms in place of a second lets three rounds pass in milliseconds, and the token is
            // handed on so the wait can still be cancelled.
            QCoro::Task<bool> waiting = Async::sleep(2ms, token);
            co_return co_await std::move(waiting);
        };
    };
    WindowHarness harness(options);
    QQuickItem* rows = harness.load("MacPermissionRows { width: 480 }", 480, 240);
    ASSERT_NE(rows, nullptr) << qPrintable(harness.errors());
    EXPECT_TRUE(WindowHarness::waitFor([&] { return refreshWaits >= 3; }));

    rows->setVisible(false);
    // Lets a wait already begun run out before the count is taken.
    WindowHarness::wait(20);
    const int hidden = refreshWaits;
    // Up to 25 of the shortened waits fit into 50 ms, so a loop still running would show in the
    // count.
    WindowHarness::wait(50);
    EXPECT_EQ(refreshWaits, hidden);

    rows->setVisible(true);
    EXPECT_TRUE(WindowHarness::waitFor([&] { return refreshWaits >= hidden + 3; }));
}
