#include "DeviceBridge/Cloud/KeychainTokenStore.h"
#include "Platform/MemoryKeychain.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/App/RunningJobs.h"
#include "support/JobLink.h"
#include "support/TestService.h"
#include "support/WindowHarness/WindowHarness.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The platform's data folder (event store, photo library) in a folder of the test's own while it
// lives, so an access the app asks for is granted there and not in the person's home.
class PlatformDataFolder {
public:
    PlatformDataFolder()
        : m_saved(qgetenv("XDG_DATA_HOME"))
        , m_had(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        // The old value was read in the initialisers, before this write replaces it. Reading it
        // here, after the write, would save the temporary path.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_folder.path()));
    }
    ~PlatformDataFolder()
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so the flag
        // decides whether to write back or to unset.
        if (m_had)
            qputenv("XDG_DATA_HOME", m_saved);
        else
            qunsetenv("XDG_DATA_HOME");
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_saved;
    bool m_had;
};

// The app's model paired with the test service and connected, its main window open on the
// overview, and a shortcuts program that writes its process id and then sleeps.
struct OverviewEndToEndTest : testing::Test {
    OverviewEndToEndTest()
    {
        service.on("GET", "/device/approvals", Reply::json(200, R"({"approvals":[]})"));
        service.on("POST", "/device/result", Reply::json(200, "{}"));
        QFile script(programs.filePath("shortcuts"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // With exec the shell turns into sleep and keeps its process id, so the id that echo wrote
        // is the id of the process that has to end. Without exec, sleep would be a child with
        // another id and could outlive the shell.
        script.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec sleep 60\n").arg(pidFile()).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        KeychainTokenStore::deviceToken(keychain, "app.tandrel.windows").save("device-1");
    }

    QString pidFile() const { return programs.filePath("shortcut.pid"); }

    int lines(const QString& text)
    {
        // Counts exact matches, so a comparison with 1 fails on a line logged twice as well as on
        // a missing one.
        int count = 0;
        for (const auto& entry : harness->model().log().entries())
            count += entry.text == text;
        return count;
    }

    // Declaration order matters. The data folder is set before the other members are built and put
    // back after they are gone, the service exists before the link that takes it, and the harness
    // goes first of all.
    PlatformDataFolder data;
    TestService service;
    JobLink link { service };
    QTemporaryDir programs;
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    std::unique_ptr<WindowHarness> harness;
};

} // namespace

TEST_F(OverviewEndToEndTest, StopEndsTheRunningJobAndAFlippedTileIsAnnounced)
{
    harness = std::make_unique<WindowHarness>(WindowHarness::Options {
        .keychain = keychain,
        .info = { { QStringLiteral("BridgeConnectorURL"), JSONValue(service.url().toString()) } },
        .programs = { { QStringLiteral("shortcuts"), programs.filePath("shortcuts") } },
    });
    harness->defaults().setValue("onboarding.done", true);
    harness->model().start();
    QQuickWindow* window = harness->open("main");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(link.hello().has_value());
    // A starting point for the last check: the capability is absent at the greeting, so its later
    // presence comes from the click.
    EXPECT_FALSE(link.capabilities().contains("reminders"));

    QQuickItem* banner = WindowHarness::find(window, "workingBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());
    link.send("j-run", "shortcut.run", { { "name", "Backup" } }, true, liveUntil());
    // The shell creates the file before echo fills it, so the size is checked and not mere
    // existence.
    ASSERT_TRUE(waitUntil([&] { return banner->isVisible() && QFileInfo(pidFile()).size() > 0; }));
    QFile pidText(pidFile());
    ASSERT_TRUE(pidText.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidText.readAll().trimmed().toLongLong());
    // An unreadable number would give 0, and kill with 0 addresses the test's own process group
    // instead of the script.
    ASSERT_GT(pid, 0);

    // The banner pushed the rest down: let the column lay out before aiming at its button.
    WindowHarness::wait(100);
    // Its spinner draws: spokes darker than the card they turn on.
    QQuickItem* spinner = WindowHarness::find(banner, "workingSpinner");
    ASSERT_NE(spinner, nullptr);
    const QImage drawn = WindowHarness::grab(window);
    const QRect box = spinner->mapRectToScene(QRectF(0, 0, spinner->width(), spinner->height())).toRect();
    // The card's lightness is taken 4 to the left of the spinner's box. With a card at 250, a
    // pixel counts as part of a spoke from 189 downwards.
    const int card = drawn.pixelColor(box.topLeft() - QPoint(4, 0)).lightness();
    int spokes = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            spokes += card - drawn.pixelColor(x, y).lightness() > 60;
    }
    EXPECT_GT(spokes, 20);
    WindowHarness::click(WindowHarness::find(window, "stop"));
    ASSERT_TRUE(waitUntil([&] { return link.firstResults.contains("j-run"); }));
    EXPECT_EQ(link.firstResults.at("j-run")["ok"], JSONValue(false));
    EXPECT_TRUE(waitUntil([&] { return !banner->isVisible(); }));
    EXPECT_TRUE(harness->model().running().jobs().empty());
    // Signal 0 delivers nothing and just asks whether the process exists. ESRCH says it is gone
    // and also reaped, since a zombie would still be found.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(lines("Stopped everything"), 1);

    // The column moves again when the banner leaves, so the switch has to settle before the click
    // is aimed.
    WindowHarness::wait(100);
    QQuickItem* reminders = WindowHarness::find(window, "switch.Reminders");
    ASSERT_NE(reminders, nullptr);
    WindowHarness::click(reminders);
    EXPECT_TRUE(waitUntil([&] { return lines("Reminders for your AI agent: on") == 1; }));
    EXPECT_TRUE(waitUntil([&] { return link.capabilities().contains("reminders"); }));
}
