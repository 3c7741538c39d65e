#include "HeadlessHarness.h"
#include "support/AppBundles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The device program with stand-ins for the Mac's outside programs and a desktop of the test's own,
// paired and linked to the service. Every job is sent to run unasked.
class SystemEndToEndTest : public HeadlessHarness {
protected:
    // The folder path is built from the base class's home, which exists by then, and must be set
    // before the body creates the folder.
    SystemEndToEndTest()
        : data(home.filePath(".local/share/tandrel-platform"))
    {
        QDir().mkpath(data);
        serveDevice();
    }

    // Jobs go out once the device said hello on its link.
    void startLinked()
    {
        start({ "--pair", "ABCD-2345", "--name", "Studio" });
        ASSERT_TRUE(link.hello()) << errors.constData();
    }
    // Left out by a test that wants these programs to be missing.
    void provideMac() { installStandins({ "osascript", "networksetup", "pmset", "open" }); }
    void writeDesktop(const QByteArray& json) { writeFile(data + "/desktop.json", json); }

    // Returns the answer as the text that success() and failure() build, so one comparison covers
    // the whole answer.
    std::string ask(const QString& id, const QString& kind, JSONObject args = {})
    {
        return outcome(link.ask(id, kind, std::move(args), true));
    }

    // Each call the stand-ins recorded, its arguments joined by spaces, oldest first.
    QStringList calls() const
    {
        QStringList all;
        const QString log = QString::fromUtf8(readFile(standinFolder() + "/calls.log"));
        // The log holds one argument to a line and ends a call with a line of two dashes. An entry
        // of "-g", "-b" and "com.example.Photo" becomes "-g -b com.example.Photo"; the program's
        // own name isn't part of it.
        for (const QString& call : log.split("--\n", Qt::SkipEmptyParts))
            all << call.trimmed().replace('\n', ' ');
        return all;
    }

    // The log reaches its file a moment after the answer.
    bool hasActivity(const QString& line) const
    {
        return waitUntil([&] { return activity().contains("action: " + line); });
    }

    // Holds the desktop file and the Applications folders of the pretend Mac.
    QString data;
    JobLink link { service };
};

// The recorded form of the volume call, without its value. The number follows as a separate
// argument and isn't written into the script text, so tests append " 100".
const QString volumeScript = "-e on run argv -e set volume output volume ((item 1 of argv) as integer) -e end run";

} // namespace

TEST_F(SystemEndToEndTest, AnnouncesTheSystemAndReadsThisMacsStatus)
{
    provideMac();
    startLinked();
    const QStringList capabilities = link.capabilities();
    EXPECT_TRUE(capabilities.contains("mac.system")) << capabilities.join(' ').toStdString();
    EXPECT_TRUE(capabilities.contains("mac.apps.control")) << capabilities.join(' ').toStdString();

    EXPECT_EQ(ask("status", "mac.system.status"),
        success({ { "battery_percent", 100 }, { "charging", true }, { "dark_mode", false }, { "muted", false }, { "on_power", true },
            { "volume", 50 }, { "wifi", true } }))
        << errors.constData();
    EXPECT_TRUE(hasActivity("Read system status")) << activity().join('\n').toStdString();
}

TEST_F(SystemEndToEndTest, WithoutTheProgramsOnlyTheAppearanceIsRead)
{
    startLinked();
    // Values that can't be read are left out, not sent as null. The appearance needs none of the
    // programs.
    EXPECT_EQ(ask("status", "mac.system.status"), success({ { "dark_mode", false } })) << errors.constData();
}

TEST_F(SystemEndToEndTest, ChangesSettingsThroughThePrograms)
{
    provideMac();
    startLinked();
    EXPECT_EQ(ask("loud", "mac.system.set", { { "setting", "volume" }, { "value", 100 } }), success({ { "ok", true } })) << errors.constData();
    EXPECT_TRUE(calls().contains(volumeScript + " 100")) << calls().join('\n').toStdString();
    // 100 is the highest value allowed, and a fraction is refused, not rounded. The check below
    // makes sure no call went out for it.
    EXPECT_EQ(ask("half", "mac.system.set", { { "setting", "volume" }, { "value", 100.5 } }),
        failure("“value” for volume is a whole number from 0 to 100.", "failed"));
    EXPECT_FALSE(calls().contains(volumeScript + " 100.5"));

    // Dark mode goes to the script; the appearance read back is the desktop's.
    EXPECT_EQ(ask("dark", "mac.system.set", { { "setting", "dark_mode" }, { "value", true } }), success({ { "ok", true } }));
    EXPECT_EQ(readFile(standinFolder() + "/dark"), "true");
    EXPECT_EQ(ask("status", "mac.system.status"),
        success({ { "battery_percent", 100 }, { "charging", true }, { "dark_mode", false }, { "muted", false }, { "on_power", true },
            { "volume", 100 }, { "wifi", true } }));

    // Wi-Fi off answers first and goes off afterwards.
    EXPECT_EQ(ask("offline", "mac.system.set", { { "setting", "wifi" }, { "value", false } }), success({ { "ok", true } }));
    // Switching off at once could cut the connection that carries the answer. This must be checked
    // right after the answer, before any waiting.
    EXPECT_FALSE(calls().contains("-setairportpower en0 off")) << "Wi-Fi went off before the answer";
    EXPECT_TRUE(waitUntil([&] { return calls().contains("-setairportpower en0 off"); })) << calls().join('\n').toStdString();
    EXPECT_TRUE(hasActivity("Set wifi")) << activity().join('\n').toStdString();

    // A change networksetup refuses after the answer is logged.
    writeFile(standinFolder() + "/fail.setairportpower", "error");
    // The answer is still a success, since it leaves before the change is tried; the log is the
    // only place the failure shows.
    EXPECT_EQ(ask("offline-again", "mac.system.set", { { "setting", "wifi" }, { "value", false } }), success({ { "ok", true } }));
    EXPECT_TRUE(hasActivity("Set wifi failed: Error: setairportpower could not be done."))
        << activity().join('\n').toStdString();
}

TEST_F(SystemEndToEndTest, SleepsAfterTheAnswerAndLocksOnlyWhenTrusted)
{
    provideMac();
    // Stands for a missing Accessibility permission. Sleep works without it, and only the lock at
    // the end is refused.
    writeDesktop(R"({"trusted": false})");
    startLinked();
    EXPECT_EQ(ask("sleep", "mac.system.power", { { "action", "sleep" } }), success({ { "ok", true }, { "action", "sleep" } }))
        << errors.constData();
    // A sleeping Mac couldn't send its answer, so the call has to come later.
    EXPECT_FALSE(calls().contains("sleepnow")) << "the Mac slept before the answer";
    EXPECT_TRUE(waitUntil([&] { return calls().contains("sleepnow"); })) << calls().join('\n').toStdString();
    EXPECT_TRUE(hasActivity("Power: sleep"));

    writeFile(standinFolder() + "/fail.sleepnow", "status");
    EXPECT_EQ(ask("sleep-again", "mac.system.power", { { "action", "sleep" } }), success({ { "ok", true }, { "action", "sleep" } }));
    EXPECT_TRUE(hasActivity("Power: sleep failed: pmset: sleepnow failed."))
        << activity().join('\n').toStdString();

    EXPECT_EQ(ask("lock", "mac.system.power", { { "action", "lock_screen" } }),
        failure("macOS hasn't given Tandrel the Accessibility permission, so it can't lock this Mac. The user can allow it in "
                "System Settings, Privacy & Security, Accessibility.",
            "blocked"));
}

TEST_F(SystemEndToEndTest, OpensInstalledAppsBehindTheOthers)
{
    provideMac();
    // Atlas is listed as running but has no bundle on disk, so it can be found only among the open
    // apps.
    writeDesktop(R"({"globalDefaults": {"AppleInterfaceStyle": "Dark"}, "apps": [{"pid": 40, "name": "Atlas", "bundleId": "com.example.Atlas"}]})");
    ASSERT_TRUE(writeAppBundle(data + "/Applications/Safari.app", QString("com.example.Safari")));
    // A second Safari with another id. The first case below expects the one in the Applications
    // folder to win over this one.
    ASSERT_TRUE(writeAppBundle(data + "/System/Applications/Safari.app", QString("com.example.SystemSafari")));
    ASSERT_TRUE(writeAppBundle(data + "/System/Applications/TextEdit.app", QString("com.example.TextEdit")));
    // The name contains ".app" in its middle as well as at its end, and the bundle lies in the
    // user's own Applications folder.
    ASSERT_TRUE(writeAppBundle(home.filePath("Applications/Photo.appliance.app"), QString("com.example.Photo")));
    startLinked();

    const std::string behind = success({ { "ok", true }, { "front", false } });
    struct Case {
        const char* app;
        const char* call;
    } cases[] = {
        { "com.example.Photo", "-g -b com.example.Photo" },
        { "Safari.app", "-g -b com.example.Safari" },
        { "TextEdit", "-g -b com.example.TextEdit" },
        { "Atlas", "-g -b com.example.Atlas" },
    };
    // The cases ask by bundle id, by file name, by plain name and by the name of a running app. In
    // each the tool gets the bundle id, with -g to keep the app in the background.
    for (const Case& c : cases) {
        EXPECT_EQ(ask(QString("open ") + c.app, "mac.apps.open", { { "app", c.app } }), behind) << c.app << "\n" << errors.constData();
        EXPECT_EQ(calls().value(calls().size() - 1), c.call) << c.app;
    }
    EXPECT_TRUE(hasActivity("Opened Safari.app in the background")) << activity().join('\n').toStdString();

    const qsizetype before = calls().size();
    // The words asking to see the app are only white space, which counts as none.
    EXPECT_EQ(ask("front", "mac.apps.open", { { "app", "TextEdit" }, { "front", true }, { "asked_to_see", " \n " } }),
        failure("Apps open in the background. Bringing one to the front needs the person's own words asking to see it, in "
                "asked_to_see. Open it without front, or ask the person.",
            "failed"));
    EXPECT_EQ(ask("nothing", "mac.apps.open", { { "app", "Nothing" } }), failure("No app called “Nothing” is installed on this Mac.", "failed"));
    // Neither refusal may start the tool, so the number of calls is unchanged.
    EXPECT_EQ(calls().size(), before);

    // Comes from the Dark style in the desktop file. Only this part is compared, since the other
    // values don't matter here.
    EXPECT_NE(ask("status", "mac.system.status").find(R"("dark_mode":true)"), std::string::npos);
}

TEST_F(SystemEndToEndTest, QuitsAppsButNeverItself)
{
    // Notes quits when asked, Pages stays open and Mail refuses the request, one app for each
    // outcome below.
    writeDesktop(R"({"apps": [{"pid": 1, "name": "Tandrel", "bundleId": "app.tandrel.test"},
        {"pid": 2, "name": "Notes", "bundleId": "com.example.Notes"},
        {"pid": 3, "name": "Pages", "bundleId": "com.example.Pages", "onQuit": "staysOpen"},
        {"pid": 4, "name": "Mail", "bundleId": "com.example.Mail", "onQuit": "refuses"}]})");
    startLinked();
    // The bundle id is matched without regard to case, so other spelling doesn't get round the
    // rule.
    EXPECT_EQ(ask("itself", "mac.apps.quit", { { "app", "APP.Tandrel.TEST" } }),
        failure("Tandrel can't quit itself. The user can quit it from its menu.", "failed"))
        << errors.constData();
    // Found by its name in lower case, while the log uses the app's own spelling.
    EXPECT_EQ(ask("notes", "mac.apps.quit", { { "app", "notes" } }), success({ { "quit", true } }));
    EXPECT_TRUE(hasActivity("Quit Notes")) << activity().join('\n').toStdString();
    EXPECT_EQ(ask("notes-again", "mac.apps.quit", { { "app", "Notes" } }), failure("“Notes” isn't open on this Mac.", "failed"));

    // A request that was accepted but left the app open is a success with quit set to false. A
    // refused request, as for Mail below, is a failure.
    EXPECT_EQ(ask("pages", "mac.apps.quit", { { "app", "Pages" } }),
        success({ { "quit", false }, { "note", "Pages is still open. It may be asking the user to save their work." } }));
    EXPECT_TRUE(hasActivity("Asked Pages to quit")) << activity().join('\n').toStdString();
    EXPECT_EQ(ask("mail", "mac.apps.quit", { { "app", "Mail" } }), failure("Mail didn't accept the request to quit.", "failed"));
}
