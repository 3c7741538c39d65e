/*
 * Drives the settings window through a real window harness: tests open it, click items found by
 * object name, and check what reaches the defaults, the autostart folder, the updater and the
 * recorded activations. The Settings fixture alters the app's environment before the model uses
 * it, so a login item is a file in the harness's own folder and the updater is a fake or absent.
 * State lives in the harness, and tests change it either through clicks or behind the window's
 * back. Several tests depend on order: a baseline is taken, the click follows, and then the
 * recorded steps are compared.
 */
#include "DeviceBridge/Cloud/KeychainTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacBridge/Switches/SwitchStore.h"
#include "Platform/AutostartEntry.h"
#include "Platform/MemoryKeychain.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/BridgeGlue.h"
#include "Tandrel/Settings/LoginItem.h"
#include "Tandrel/Updates/Updates.h"
#include "Tandrel/Windows/GeneralPaneModel.h"
#include "support/UndeletableKeychain.h"
#include "support/WindowHarness/FakeUpdater.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// A missing item gives a marker that holds its name, such as "<no updatesLine>", so a failed
// comparison tells which lookup went wrong instead of crashing on a null item.
QString textOf(QQuickWindow* window, const char* name)
{
    QQuickItem* item = WindowHarness::find(window, name);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

// False covers both a hidden item and one that doesn't exist. QQuickItem's isVisible also takes
// hidden parents into account, so an item inside a hidden pane counts as not shown.
bool shown(QQuickWindow* window, const char* name)
{
    QQuickItem* item = WindowHarness::find(window, name);
    return item && item->isVisible();
}

// The model with a login item as an autostart entry in the harness's folder, and the updater and
// information keys a test gives.
struct Settings {
    // The harness is built from options(), which runs while this object is still under
    // construction. That works because options() touches nothing but the autostart member, and
    // that one is initialised first.
    explicit Settings(std::shared_ptr<FakeUpdater> updater = nullptr, JSONObject info = {})
        : harness(options(std::move(updater), std::move(info)))
    {
    }

    WindowHarness::Options options(std::shared_ptr<FakeUpdater> updater, JSONObject info)
    {
        WindowHarness::Options options;
        // The updater and the keys are captured by value because the parameters are gone once
        // options() returns. Capturing this ties the callback to this object's address, so a
        // Settings must stay where it was built.
        options.adjust = [this, updater, info](AppModel::Environment& environment) {
            // The path is kept in the member too, so that tests can look for the entry or block
            // the folder without working out the harness's home again.
            autostart = environment.home + "/config/autostart";
            environment.loginItems = std::make_shared<AutostartEntry>(
                autostart, AutostartEntry::Entry { "app.tandrel.windows.desktop", "Tandrel", "/opt/tandrel/tandrel", { "--login-item" } });
            environment.updater = updater;
            JSONObject members = environment.info.members();
            // A key given by the test replaces the harness's value of the same name, and the other
            // keys stay as they were. A plain insert would keep the old value.
            for (const auto& [key, value] : info)
                members.insert_or_assign(key, value);
            environment.info = AppInfo(std::move(members));
        };
        return options;
    }

    QQuickWindow* open(const QString& tab = {})
    {
        // An empty tab leaves the defaults untouched, so the window opens on whatever is stored
        // there or, with nothing stored, on its own first choice.
        if (!tab.isEmpty())
            harness.defaults().setValue("settings.tab", tab);
        QQuickWindow* window = harness.open("settings");
        // A fatal ASSERT can't be used in a function that returns a value, so this records the
        // load errors and returns the null pointer. Callers follow with ASSERT_NE before they use
        // the window.
        EXPECT_NE(window, nullptr) << qPrintable(harness.errors());
        return window;
    }

    // Must stay declared before the harness. Members are initialised in declaration order, and the
    // harness may run the adjust callback, which assigns this string, while it is being
    // constructed.
    QString autostart;
    WindowHarness harness;
};

} // namespace

TEST(SettingsWindow, OpensOnGeneralFollowsTheStoredTabAndStoresAClickedOne)
{
    Settings settings;
    QQuickWindow* window = settings.open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->objectName().contains("settings", Qt::CaseInsensitive));
    // The width is checked exactly, while the height has just a lower bound, so the content may
    // change it.
    EXPECT_EQ(window->width(), 540);
    EXPECT_GT(window->height(), 100);
    EXPECT_TRUE(shown(window, "GeneralPane"));
    EXPECT_FALSE(shown(window, "ConnectionPane"));

    // Written straight to the defaults, not through the window, to show that an open window
    // follows the stored value. The change may take some turns of the event loop, hence the wait.
    settings.harness.defaults().setValue("settings.tab", "connection");
    EXPECT_TRUE(WindowHarness::waitFor([&] { return shown(window, "ConnectionPane"); }));
    EXPECT_FALSE(shown(window, "GeneralPane"));

    // The opposite direction: a click has to write the tab back to the defaults, and both checks
    // follow without a wait.
    WindowHarness::click(WindowHarness::find(window, "tab.general"));
    EXPECT_EQ(settings.harness.defaults().stringValue("settings.tab"), QStringLiteral("general"));
    EXPECT_TRUE(shown(window, "GeneralPane"));

    // The main window's device chip switches the open window at once.
    settings.harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* main = settings.harness.open("main");
    ASSERT_NE(main, nullptr);
    WindowHarness::click(WindowHarness::find(main, "deviceChip"));
    // Comparing pointers proves that the chip reused the open settings window and didn't make a
    // second one.
    EXPECT_EQ(settings.harness.router().window("settings"), window);
    EXPECT_TRUE(WindowHarness::waitFor([&] { return shown(window, "ConnectionPane"); }));
}

TEST(SettingsWindow, OpenAtLoginsDetailTakesTheRowsWidth)
{
    Settings settings;
    QQuickWindow* window = settings.open();
    ASSERT_NE(window, nullptr);
    // The search starts inside loginRow, so an item named "detail" in another row can't be picked
    // up by mistake.
    QQuickItem* detail = WindowHarness::find(WindowHarness::find(window, "loginRow"), "detail");
    ASSERT_NE(detail, nullptr);
    // No room is kept for the Login Items button while it is hidden.
    EXPECT_FALSE(WindowHarness::find(window, "openLoginItems")->isVisible());
    // The line count stands in for the width: text squeezed by space kept for a hidden button
    // would wrap onto more lines.
    EXPECT_LE(detail->property("lineCount").toInt(), 2);
}

TEST(SettingsWindow, EachShowBringsTheAppForwardThenReadsTheSwitches)
{
    Settings settings;
    QQuickWindow* window = settings.open();
    ASSERT_NE(window, nullptr);
    // Opening has already shown the window once, and the switches were read then. Hiding it makes
    // the show below a new one.
    window->hide();
    // A switch changed behind the settings' back shows after the next show.
    ScriptSwitches::store()->set("settings.agentScripts", true);
    // Guards the setup: the model must still hold the old value, or the test couldn't tell a read
    // on show from an immediate update.
    ASSERT_FALSE(settings.harness.model().settings().agentScripts());
    std::vector<bool> seenAtActivation;
    // Records the model's value at the moment of each activation. A false in the first entry means
    // that activation came before the read, and the true checked at the end means that the read
    // did follow.
    settings.harness.onActivation([&] { seenAtActivation.push_back(settings.harness.model().settings().agentScripts()); });
    window->show();
    // Lets work queued by the show run before the results are checked.
    WindowHarness::wait(0);
    ASSERT_FALSE(seenAtActivation.empty());
    EXPECT_FALSE(seenAtActivation.front()) << "the app comes forward before the switches are read";
    EXPECT_TRUE(settings.harness.model().settings().agentScripts());
}

TEST(SettingsWindow, OpenAtLoginWritesAndRemovesTheEntry)
{
    Settings settings;
    QQuickWindow* window = settings.open();
    ASSERT_NE(window, nullptr);
    QQuickItem* toggle = WindowHarness::find(window, "switch.Open at login");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->property("isOn").toBool());
    EXPECT_FALSE(shown(window, "openLoginItems"));
    EXPECT_FALSE(shown(window, "loginError"));

    WindowHarness::click(toggle);
    // The file name is the entry's id from the fixture followed by ".desktop".
    const QString entry = settings.autostart + "/app.tandrel.windows.desktop";
    ASSERT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(toggle->property("isOn").toBool());
    // The second click must delete the file, not just mark it as disabled, and the toggle has to
    // follow in both directions.
    WindowHarness::click(toggle);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(toggle->property("isOn").toBool());
}

TEST(SettingsWindow, ALoginItemTheSystemRefusesShowsTheNoticeAndTheWayToLoginItems)
{
    Settings settings;
    // QFile creates the file but not its parent folders, so the config folder has to exist first.
    QDir().mkpath(QFileInfo(settings.autostart).path());
    // A plain file takes the place of the autostart folder, so no entry can be created beneath it.
    // Unlike a permission change, this also stops a test that runs as root.
    QFile blocker(settings.autostart);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QQuickWindow* window = settings.open();
    ASSERT_NE(window, nullptr);

    QQuickItem* toggle = WindowHarness::find(window, "switch.Open at login");
    WindowHarness::click(toggle);
    // The toggle shows what was really stored, so a failed write leaves it off in spite of the
    // click.
    EXPECT_FALSE(toggle->property("isOn").toBool());
    ASSERT_TRUE(shown(window, "loginError"));
    EXPECT_EQ(WindowHarness::find(WindowHarness::find(window, "loginError"), "noticeText")->property("text"),
        "macOS didn't turn this on. Allow Tandrel in Login Items, then try again.");
    ASSERT_TRUE(shown(window, "openLoginItems"));
    QQuickItem* button = WindowHarness::find(window, "openLoginItems");
    EXPECT_EQ(button->property("text"), "Open Login Items…");
    // The accessible name is longer than the visible label because it also says where the button
    // leads.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), "Open Login Items in System Settings");
    WindowHarness::click(button);
    ASSERT_FALSE(settings.harness.opener().opened().empty());
    // With an autostart entry as the login item, the button opens the autostart path as a local
    // file URL.
    EXPECT_EQ(settings.harness.opener().opened().back().first, QUrl::fromLocalFile(settings.autostart));
}

TEST(SettingsWindow, WithoutAnUpdaterSaysSoAndLinksToTheLatestVersionWhenThereIsOne)
{
    // Each pass builds a new Settings, so an address opened in one pass can't satisfy the check in
    // the other.
    for (const bool withSupport : { false, true }) {
        JSONObject info;
        if (withSupport)
            info.insert({ "BridgeSupportURL", "https://help.example/docs/start" });
        Settings settings(nullptr, info);
        QQuickWindow* window = settings.open();
        ASSERT_NE(window, nullptr);
        QQuickItem* row = WindowHarness::find(window, "updatesRow");
        EXPECT_EQ(WindowHarness::find(row, "line0")->property("text"), "Updates");
        EXPECT_EQ(WindowHarness::find(row, "line1")->property("text"), "This version doesn't update itself.");
        EXPECT_FALSE(shown(window, "button.checkForUpdates"));
        EXPECT_FALSE(shown(window, "updates.status"));
        EXPECT_EQ(shown(window, "latestVersionLink"), withSupport);
        if (withSupport) {
            WindowHarness::click(WindowHarness::find(window, "latestVersionLink"));
            ASSERT_FALSE(settings.harness.opener().opened().empty());
            // The link is derived from the support address by dropping its last path segment:
            // "docs/start" becomes "docs/".
            EXPECT_EQ(settings.harness.opener().opened().back().first, QUrl("https://help.example/docs/"));
        }
    }
}

TEST(SettingsWindow, CheckNowFollowsTheUpdatersFlagAndTheStatus)
{
    auto updater = std::make_shared<FakeUpdater>();
    // The age is 7,230 seconds. The 30 seconds beyond two full hours keep the text at "2 hours
    // ago" however the age is cut to hours, while the test runs.
    updater->last = QDateTime::currentDateTime().addSecs(-2 * 3600 - 30);
    Settings settings(updater);
    QQuickWindow* window = settings.open();
    ASSERT_NE(window, nullptr);
    // Dereferenced without a check, which relies on the model having its updates object when an
    // updater was given.
    Updates& updates = *settings.harness.model().updates();
    QQuickItem* check = WindowHarness::find(window, "button.checkForUpdates");
    ASSERT_TRUE(shown(window, "button.checkForUpdates"));
    EXPECT_EQ(check->property("text"), "Check Now");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(check)->text(QAccessible::Description), "Checks for a new version of Tandrel");
    EXPECT_EQ(WindowHarness::find(WindowHarness::find(window, "updatesRow"), "line1")->property("text"),
        "New versions are offered here when they are ready. Last checked 2 hours ago.");
    EXPECT_FALSE(shown(window, "latestVersionLink"));
    EXPECT_TRUE(check->isEnabled());
    EXPECT_FALSE(shown(window, "updates.status")) << "idle shows no row";

    // The button follows the updater's flag at once, with no reopening of the window and no wait.
    updater->setCheckable(false);
    EXPECT_FALSE(check->isEnabled());
    updater->setCheckable(true);
    // The flag is true again here, so it is the checking status alone that disables the button.
    // Both the flag and the status have to allow a check.
    updates.setStatus(UpdateStatus::checking());
    EXPECT_FALSE(check->isEnabled());
    ASSERT_TRUE(shown(window, "updates.status"));
    EXPECT_TRUE(shown(window, "updatesProgress"));
    EXPECT_EQ(textOf(window, "updatesLine"), "Checking for a new version…");

    // A failure ends the check: the button comes back, the progress goes, and the status row stays
    // to carry the message.
    updates.setStatus(UpdateStatus::failed("Couldn't read the update list. Try again later."));
    EXPECT_TRUE(check->isEnabled());
    EXPECT_FALSE(shown(window, "updatesProgress"));
    EXPECT_EQ(textOf(window, "updatesLine"), "Couldn't read the update list. Try again later.");
}

TEST(SettingsWindow, CheckNowMarksTheCheckShowsItActivatesAsksThenRaisesTheWindow)
{
    auto updater = std::make_shared<FakeUpdater>();
    Settings settings(updater);
    QQuickWindow* window = settings.open();
    ASSERT_NE(window, nullptr);
    Updates& updates = *settings.harness.model().updates();
    QStringList steps;
    // The status is read inside the callback, which shows that it was already set to checking when
    // the app came forward.
    settings.harness.onActivation([&] { steps << (updates.status() == UpdateStatus::checking() ? "activate while checking" : "activate"); });
    updater->onCheck = [&] { steps << (updates.userStarted() ? "check by the person" : "check"); };
    // Opening the window may have scheduled raises of its own, so the click is measured against
    // this count.
    const size_t raisedBefore = settings.harness.scheduled().size();

    WindowHarness::click(WindowHarness::find(window, "button.checkForUpdates"));
    // Later activations may add further steps, so at least two are required and the first two are
    // compared.
    ASSERT_GE(steps.size(), 2);
    EXPECT_EQ(steps.mid(0, 2), (QStringList { "activate while checking", "check by the person" }));
    // Then the settings window comes back over the updater's own, at each of its three times.
    EXPECT_EQ(settings.harness.scheduled().size(), raisedBefore + 3);

}

TEST(SettingsWindow, CheckNowDoesNothingWithoutAnUpdaterOrWhileItCannotCheck)
{
    for (const bool withUpdater : { false, true }) {
        auto updater = withUpdater ? std::make_shared<FakeUpdater>() : nullptr;
        // The field is set directly because nothing is listening yet; the settings are built on
        // the next step.
        if (updater)
            updater->checkable = false;
        Settings settings(updater);
        // The pane's model is called without a window, because a hidden or disabled button would
        // swallow a click before checkNow() could refuse by itself.
        GeneralPaneModel general;
        general.setEnvironment(&settings.harness.environment());
        const int activations = settings.harness.activations();
        general.checkNow();
        EXPECT_EQ(settings.harness.activations(), activations) << withUpdater;
        EXPECT_TRUE(settings.harness.scheduled().empty()) << withUpdater;
        // With an updater present, the refusal must come before any state changes: no check is
        // asked for, the status stays idle and the check isn't marked as started by the person.
        if (updater) {
            EXPECT_EQ(updater->checks, 0);
            EXPECT_EQ(settings.harness.model().updates()->status(), UpdateStatus::idle());
            EXPECT_FALSE(settings.harness.model().updates()->userStarted());
        }
    }
}

TEST(SettingsWindow, ASettingsButtonRaisesTheWindowThreeTimesAndLeavesItActive)
{
    Settings settings;
    settings.harness.defaults().setValue("onboarding.done", true);
    QQuickWindow* main = settings.harness.open("main");
    ASSERT_NE(main, nullptr);
    // The main window is made active first, so that the settings window really has to take the
    // focus from it.
    main->requestActivate();
    ASSERT_TRUE(WindowHarness::waitFor([&] { return main->isActive(); }));

    WindowHarness::click(WindowHarness::find(main, "settingsButton"));
    using namespace std::chrono_literals;
    // One raise comes at once and two follow later, at 120 and 450 milliseconds.
    EXPECT_EQ(settings.harness.scheduled(), (std::vector<std::chrono::milliseconds> { 0ms, 120ms, 450ms }));
    QQuickWindow* window = settings.harness.router().window("settings");
    ASSERT_NE(window, nullptr);
    // Activation arrives through the platform plugin, so it is waited for, and the plugin's name
    // is printed on failure.
    EXPECT_TRUE(WindowHarness::waitFor([&] { return window->isActive() && QGuiApplication::focusWindow() == window; }))
        << qPrintable(QGuiApplication::platformName());
}
