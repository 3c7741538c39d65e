/*
 * Checks the status menu as a list of lines and named commands, without a tray, and the launch
 * policy that decides which window appears first. Both take the harness's environment, so their
 * effects show up in the router, the log and the defaults. Pairing is simulated by saving a device
 * token in the keychain before the model is built. The launch policy gets a scheduler from the
 * test that holds the delayed step back until the test runs it.
 */
#include "Tandrel/Windows/StatusMenu.h"

#include "DeviceBridge/Cloud/KeychainTokenStore.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Windows/LaunchPolicy.h"
#include "support/Await.h"
#include "support/UndeletableKeychain.h"
#include "support/WindowHarness/WindowHarness.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

// The harness's model with a service address (never reached) and a keychain of the test's.
WindowHarness::Options configured(std::shared_ptr<MemoryKeychain> keychain)
{
    WindowHarness::Options options;
    options.adjust = [keychain](AppModel::Environment& environment) {
        JSONObject members = environment.info.members();
        // Replaces an address that the harness may already have set, and keeps the remaining
        // information keys.
        members.insert_or_assign("BridgeConnectorURL", JSONValue(QStringLiteral("https://connect.example/")));
        environment.info = AppInfo(std::move(members));
        // The same keychain object is shared with the test, so a token that the test saved
        // beforehand is there for the model.
        environment.keychain = keychain;
    };
    return options;
}

// A disabled line gets the prefix "(off) ", so one string comparison covers both text and state:
// "(off) Not connected" can't be clicked, "Open Tandrel" can.
QStringList texts(const StatusMenu& menu)
{
    QStringList lines;
    for (const StatusMenu::Line& line : menu.lines())
        lines << (line.enabled ? QString() : QStringLiteral("(off) ")) + line.text;
    return lines;
}

} // namespace

TEST(StatusMenu, SaysTheConnectionsStateAndItsLastErrorAboveTheCommands)
{
    // These five follow the status lines in the same order in all four cases.
    const QStringList commands { "Open Tandrel", "Stop Everything", "Pause on This Mac", "Settings…", "Quit Tandrel" };
    const struct {
        const char* name;
        bool configured;
        bool paired;
        bool failedDisconnect;
        QStringList status;
    } cases[] = {
        { "no service address", false, false, false, { "(off) Can't connect in this version" } },
        { "not paired", true, false, false, { "(off) Not connected" } },
        { "paired, not yet online", true, true, false, { "(off) Offline, retrying" } },
        { "a disconnect the keychain refused", true, true, true, { "(off) Offline, retrying" } },
    };
    for (const auto& row : cases) {
        // This keychain saves but won't delete, which matters in the last case, where
        // disconnecting has to remove the token.
        auto keychain = std::make_shared<UndeletableKeychain>();
        // Saved before the harness exists, so that the model finds itself paired from the start.
        if (row.paired)
            KeychainTokenStore::deviceToken(keychain, "app.tandrel.windows").save("t");
        WindowHarness harness(row.configured ? configured(keychain) : WindowHarness::Options {});
        StatusMenu menu(harness.environment());
        int changes = 0;
        // Connected before the disconnect, so that the signal it causes is counted.
        QObject::connect(&menu, &StatusMenu::changed, [&] { ++changes; });
        QStringList status = row.status;
        if (row.failedDisconnect) {
            // The refused deletion leaves the Mac paired. The state line therefore stays "Offline,
            // retrying", and the error appears as a second line beneath it.
            awaitTask(harness.model().bridge().disconnect());
            const QString error = harness.model().bridge().lastError();
            // The reason after the prefix comes from elsewhere, so just the start is fixed here;
            // the full text is then expected in the menu.
            EXPECT_TRUE(error.startsWith("Couldn't disconnect this Mac: ")) << qPrintable(error);
            status << "(off) " + error;
        }
        EXPECT_EQ(texts(menu), status + commands) << row.name;
        // The failed disconnect must announce itself exactly once, and the other cases must not
        // signal a change at all.
        EXPECT_EQ(changes, row.failedDisconnect ? 1 : 0) << row.name;
    }
}

TEST(StatusMenu, ItsCommandsOpenStopPauseAndQuit)
{
    WindowHarness harness;
    StatusMenu menu(harness.environment());
    int quits = 0;
    QObject::connect(&menu, &StatusMenu::quitRequested, [&] { ++quits; });

    menu.trigger("state");
    EXPECT_EQ(harness.router().window("main"), nullptr) << "a line that says how things are does nothing";
    menu.trigger("open");
    EXPECT_NE(harness.router().window("main"), nullptr);

    menu.trigger("stop");
    // One entry in total also shows that the state line and the open command logged nothing.
    ASSERT_EQ(harness.model().log().entries().size(), 1u);
    EXPECT_EQ(harness.model().log().entries().front().text, "Stopped everything");

    int changes = 0;
    // Connected this late so that changes from the earlier commands don't enter the count.
    QObject::connect(&menu, &StatusMenu::changed, [&] { ++changes; });
    menu.trigger("pause");
    EXPECT_EQ(harness.model().pauseRevision(), 1);
    EXPECT_EQ(changes, 1);
    // Index 3 is the pause command: the single state line is 0, open is 1 and stop is 2. A second
    // status line would shift it.
    EXPECT_EQ(menu.lines()[3].text, "Resume on This Mac");
    menu.trigger("pause");
    EXPECT_EQ(menu.lines()[3].text, "Pause on This Mac");

    // Stores another tab first, so that the check below proves the settings command itself chose
    // the general one.
    harness.defaults().setValue("settings.tab", "connection");
    menu.trigger("settings");
    ASSERT_NE(harness.router().window("settings"), nullptr);
    EXPECT_EQ(harness.defaults().stringValue("settings.tab"), QStringLiteral("general"));

    // The command just emits a signal, so the test process goes on running and can count it.
    menu.trigger("quit");
    EXPECT_EQ(quits, 1);
}

TEST(LaunchPolicy, ShowsWelcomeUntilSetUpThenMainUnlessStartedAtLogin)
{
    // A null window name stands for a start at login after setup, when nothing should open. Before
    // setup, the login flag makes no difference.
    const struct {
        bool onboarded;
        bool loginItem;
        const char* shown;
    } cases[] = {
        { false, false, "welcome" },
        { false, true, "welcome" },
        { true, false, "main" },
        { true, true, nullptr },
    };
    for (const auto& row : cases) {
        WindowHarness harness;
        harness.defaults().setValue("onboarding.done", row.onboarded);
        std::vector<std::chrono::milliseconds> delays;
        std::function<void()> pending;
        // Keeps the delay and the step instead of waiting, so the test can look at the state
        // before the step runs and then run it by hand.
        LaunchPolicy::launch(harness.environment(), row.loginItem, [&](std::chrono::milliseconds delay, std::function<void()> step) {
            delays.push_back(delay);
            pending = std::move(step);
        });
        EXPECT_EQ(delays, std::vector { 600ms });
        EXPECT_EQ(harness.router().window("welcome"), nullptr) << "nothing before the delay";
        // Calling an empty std::function throws, so a missing step has to stop the test here.
        ASSERT_TRUE(pending);
        pending();
        // Both scenes are checked in each case, so an extra window fails as well as a missing one.
        // With a null name, both must be absent.
        for (const char* scene : { "welcome", "main" })
            EXPECT_EQ(harness.router().window(scene) != nullptr, row.shown && QString(scene) == row.shown)
                << row.onboarded << row.loginItem << scene;

        // Started again while it runs, the app shows itself.
        LaunchPolicy::reopen(harness.environment());
        // This matters most after a silent login start, where no window is open yet and reopening
        // has to bring up the main one.
        EXPECT_NE(harness.router().window(row.onboarded ? "main" : "welcome"), nullptr);
    }
}
