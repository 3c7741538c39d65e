#include "MacBridge/System/MacSystem.h"

#include "MacKit/Actions/ActionError.h"
#include "MacKit/Actions/MacActions.h"
#include "Platform/DesktopWorkspace.h"
#include "support/AppBundles.h"
#include "support/Await.h"
#include "support/Standins.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using test::writeAppBundle;

namespace {

const QString automationText = u"macOS hasn't allowed Tandrel to control System Events yet. The user can allow it in "
                               u"System Settings, Privacy & Security, Automation."_s;
const QString accessibilityText = u"macOS hasn't given Tandrel the Accessibility permission. The user can allow it in "
                                  u"System Settings, Privacy & Security, Accessibility."_s;

// The overloads below let an optional text, truth value or number be compared and printed as plain
// text, with "none" for a missing value.
std::string text(const std::optional<QString>& value)
{
    return value ? value->toStdString() : "none";
}

std::string text(const std::optional<bool>& value)
{
    return value ? (*value ? "true" : "false") : "none";
}

std::string text(const std::optional<int>& value)
{
    return value ? std::to_string(*value) : "none";
}

// The stand-ins for the four programs, a platform data folder and a home folder, all of the test's own.
class MacSystemTest : public testing::Test {
protected:
    // The three paths are built from the temporary root, which is declared before them and so
    // exists already. The data and home folders are made once; the program folder is made anew by
    // startOver.
    MacSystemTest()
        : bin(root.filePath(u"bin"_s))
        , data(root.filePath(u"data"_s))
        , home(root.filePath(u"home"_s))
    {
        for (const QString& folder : { data, home })
            QDir().mkpath(folder);
        startOver();
    }

    // The assertion ends only this helper, as it returns nothing. The failure is recorded, but the
    // calling test goes on.
    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    // Drops the backend, the stand-ins' state and the desktop, for the next case of a table.
    void startOver()
    {
        // The old backend has already read the desktop and the program table, so it has to go for
        // the next case to be seen.
        m_system.reset();
        // Call log, failure orders and saved state all lie beside the programs, so removing the
        // folder clears them together. App bundles in the data and home folders stay.
        QDir(bin).removeRecursively();
        QDir().mkpath(bin);
        QFile::remove(data + u"/desktop.json"_s);
        // Fills the table again, which also undoes a case that had cleared it.
        programs = test::copyStandins(bin, { u"osascript"_s, u"networksetup"_s, u"pmset"_s, u"open"_s });
    }

    void failCall(const QString& name, const QByteArray& how) { writeFile(bin + u"/fail."_s + name, how); }
    void writeDesktop(const QByteArray& json) { writeFile(data + u"/desktop.json"_s, json); }

    // Built when the test has set the desktop up: the workspace reads it once.
    MacSystem& system()
    {
        // From the first call on, changes to the desktop file or the program table have no effect
        // until startOver drops the backend.
        if (!m_system) {
            auto workspace = std::make_shared<DesktopWorkspace>(data, home);
            // Kept in the fixture too, so a test can stop the running programs from outside the
            // backend.
            runner = std::make_shared<ProcessRunner>();
            auto actions = std::make_shared<MacActions>(Programs(programs), runner, workspace);
            // The short poll keeps the case of an app that never quits from slowing the tests.
            m_system = std::make_unique<MacSystem>(actions, MacSystem::QuitPoll { std::chrono::milliseconds(1), 10 });
        }
        return *m_system;
    }

    // Each recorded call, its arguments joined by spaces.
    QStringList calls() const
    {
        // No log means that no program has been started since startOver.
        QFile file(bin + u"/calls.log"_s);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList all;
        // Arguments stand on lines of their own and "--" closes a call, so
        // "-setairportpower\nen0\noff\n--\n" becomes "-setairportpower en0 off". The four programs
        // share this log and their names aren't in it; only the arguments tell them apart.
        for (const QString& call : QString::fromUtf8(file.readAll()).split(u"--\n"_s, Qt::SkipEmptyParts))
            all << call.trimmed().replace(u'\n', u' ');
        return all;
    }

    QString state(const QString& name) const
    {
        QFile file(bin + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // An ActionError gives its bare message, and another exception gets the prefix "other: ". The
    // result therefore shows the kind of error as well as its text. The more specific catch must
    // come first.
    std::string failureOf(QCoro::Task<void> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const ActionError& error) {
            return error.message().toStdString();
        } catch (const std::exception& error) {
            return std::string("other: ") + error.what();
        }
        return "no error";
    }

    // Must stay above the paths made from it. Its destructor deletes the folder with everything
    // the test wrote.
    QTemporaryDir root;
    QString bin;
    QString data;
    QString home;
    std::map<QString, std::optional<QString>> programs;
    std::shared_ptr<ProcessRunner> runner;

private:
    // Private so that tests go through system(), which builds it when needed.
    std::unique_ptr<MacSystem> m_system;
};

// The full arguments of the one script that reads volume and mute together, as the call log shows
// them.
const QString statusScript = u"-e set s to get volume settings -e return ((output volume of s) as text) & \",\" & ((output muted of s) as text)"_s;

} // namespace

TEST(MacSystemReading, parsesWhatTheProgramsAnswer)
{
    // Two fields are needed, and empty ones don't count: "50,,maybe" is read as 50 and maybe,
    // while "50,false,1" has one field too many and gives nothing. Each field then stands for
    // itself, so "x,true" loses the level but keeps the mute state.
    struct VolumeCase {
        const char* output;
        std::optional<int> level;
        std::optional<bool> muted;
    } volumes[] = {
        { "50,false", 50, false },
        { " 7 , true ", 7, true },
        { "50", std::nullopt, std::nullopt },
        { "50,false,1", std::nullopt, std::nullopt },
        { "x,true", std::nullopt, true },
        { "50,,maybe", 50, std::nullopt },
    };
    for (const VolumeCase& c : volumes)
        EXPECT_EQ(MacSystem::parseVolume(QString::fromUtf8(c.output)), (MacSystem::Volume { c.level, c.muted })) << c.output;

    // The port must be named exactly Wi-Fi or AirPort, so "Wi-Fi (2)" is passed over. A Wi-Fi port
    // without a device line is skipped and the search goes on, as in the row that finds en4. One
    // whose device is written "EN0" ends the search with nothing, although a good port follows.
    struct PortCase {
        const char* listing;
        std::optional<QString> device;
    } ports[] = {
        { "Hardware Port: Wi-Fi\nDevice: en0\nEthernet Address: a", u"en0"_s },
        { "\n\nHardware Port: Ethernet\nDevice: en1\n\nHardware Port: AirPort\nDevice:  en2 \n", u"en2"_s },
        { "Hardware Port: Wi-Fi\nDevice: EN0\nHardware Port: AirPort\nDevice: en3", std::nullopt },
        { "Hardware Port: Wi-Fi\nEthernet Address: a\nHardware Port: Wi-Fi\nDevice: en4", u"en4"_s },
        { "Hardware Port: Wi-Fi (2)\nDevice: en5", std::nullopt },
        { "Hardware Port: Wi-Fi", std::nullopt },
        { "", std::nullopt },
    };
    for (const PortCase& c : ports)
        EXPECT_EQ(text(MacSystem::parseWiFiDevice(QString::fromUtf8(c.listing))), text(c.device)) << c.listing;

    // An answer with neither On nor Off stays unknown and isn't taken for off. Text after On does
    // no harm.
    struct PowerCase {
        const char* output;
        std::optional<bool> on;
    } powers[] = {
        { "Wi-Fi Power (en0): On", true },
        { "Wi-Fi Power (en0): Off", false },
        { "AirPort: Off", false },
        { "Wi-Fi Power (en0): On, and more", true },
        { "en9 is not a Wi-Fi interface.", std::nullopt },
    };
    for (const PowerCase& c : powers)
        EXPECT_EQ(text(MacSystem::parseAirportPower(QString::fromUtf8(c.output))), text(c.on)) << c.output;

    // The values are the percentage, whether the Mac is on power and whether it is charging.
    // "charged" counts as charging, and letter case doesn't matter. Without a battery line the
    // power source is still known; with a source other than AC or battery it isn't, and "full" in
    // place of a percentage leaves the rest unknown too.
    struct BatteryCase {
        const char* report;
        MacSystem::Battery battery;
    } batteries[] = {
        { "Now drawing from 'AC Power'\n -InternalBattery-0 (id=1)\t100%; charged; 0:00 remaining present: true\n", { 100, true, true } },
        { "Now drawing from 'Battery Power'\n -InternalBattery-0 (id=1)\t80%; discharging; 4:10 remaining\n", { 80, false, false } },
        { "Now drawing from 'AC Power'\n -InternalBattery-0 (id=1)\t42%; Charging; 1:00 until full\n", { 42, true, true } },
        { "Now drawing from 'AC Power'\n", { std::nullopt, true, std::nullopt } },
        { "Now drawing from 'UPS Power'\n -InternalBattery-0\tfull; finishing charge\n", { std::nullopt, std::nullopt, std::nullopt } },
    };
    for (const BatteryCase& c : batteries)
        EXPECT_EQ(MacSystem::parseBattery(QString::fromUtf8(c.report)), c.battery) << c.report;

    // The number -1743 leads to the Automation sentence, but "not authorized" alone doesn't. The
    // number -1719 or the words about assistive access lead to the Accessibility sentence. Other
    // text is trimmed and cut to 300 characters, so 400 become 300, and blank text gives a general
    // sentence.
    struct FailureCase {
        QString output;
        QString message;
    } failures[] = {
        { u"execution error: Not authorized to send Apple events to System Events. (-1743)"_s, automationText },
        { u"error -1743"_s, automationText },
        { u"not authorized"_s, u"not authorized"_s },
        { u"osascript is not allowed assistive access."_s, accessibilityText },
        { u"(-1719)"_s, accessibilityText },
        { u"  the disk is full \n"_s, u"the disk is full"_s },
        { QString(400, u'x'), QString(300, u'x') },
        { u" \n\t"_s, u"macOS refused the change."_s },
    };
    for (const FailureCase& c : failures)
        EXPECT_EQ(MacSystem::failureText(c.output), c.message) << c.output.toStdString();
}

TEST_F(MacSystemTest, statusReadsEveryProgramAndTheDefaults)
{
    // Has to come before the first system() call, because the workspace reads the file once.
    writeDesktop(R"({"globalDefaults": {"AppleInterfaceStyle": "Dark"}})");
    const SystemStatus status = awaitTask(system().status());
    EXPECT_EQ(status.toJSON(),
        JSONValue(JSONObject { { u"battery_percent"_s, 100 }, { u"charging"_s, true }, { u"dark_mode"_s, true }, { u"muted"_s, false },
            { u"on_power"_s, true }, { u"volume"_s, 50 }, { u"wifi"_s, true } }));
    // The listing comes before the power query because it supplies the device, en0. Dark mode
    // comes from the desktop's defaults and starts no program, so there are four calls in all.
    EXPECT_EQ(calls(),
        (QStringList { statusScript, u"-listallhardwareports"_s, u"-getairportpower en0"_s, u"-g batt"_s }));
}

TEST_F(MacSystemTest, statusLeavesOutWhatCannotBeRead)
{
    // A value that can't be read is missing from the JSON, not null and not a default. Dark mode
    // is the exception: without a setting, or with "Light", it is false, so it appears in every
    // row. A failed script takes volume and mute with it, and a failed battery report takes
    // percentage, charging and power source.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        JSONObject status;
    } cases[] = {
        { "no programs", [this] { programs.clear(); }, { { u"dark_mode"_s, false } } },
        { "a failing script, listing and report",
            [this] {
                failCall(u"status"_s, "automation");
                failCall(u"listallhardwareports"_s, "status");
                failCall(u"batt"_s, "status");
            },
            { { u"dark_mode"_s, false } } },
        { "Wi-Fi power that fails, a light appearance",
            [this] {
                failCall(u"getairportpower"_s, "status");
                writeDesktop(R"({"globalDefaults": {"AppleInterfaceStyle": "Light"}})");
            },
            { { u"battery_percent"_s, 100 }, { u"charging"_s, true }, { u"dark_mode"_s, false }, { u"muted"_s, false },
                { u"on_power"_s, true }, { u"volume"_s, 50 } } },
        { "no Wi-Fi port, a battery report without a battery",
            [this] {
                writeFile(bin + u"/ports.txt"_s, "Hardware Port: Ethernet\nDevice: en1\n");
                writeFile(bin + u"/batt.txt"_s, "Now drawing from 'Battery Power'\n");
            },
            { { u"dark_mode"_s, false }, { u"muted"_s, false }, { u"on_power"_s, false }, { u"volume"_s, 50 } } },
    };
    for (const Case& c : cases) {
        startOver();
        // Runs between startOver, which would wipe its files, and system(), which reads them.
        c.arrange();
        EXPECT_EQ(awaitTask(system().status()).toJSON(), JSONValue(c.status)) << c.name;
    }
}

TEST_F(MacSystemTest, aScriptStoppedWhileItHangsLeavesOnlyItsFieldsOut)
{
    // A hanging script doesn't end by itself, so the status below finishes only because the timer
    // stops it.
    failCall(u"status"_s, "hang");
    // Builds the backend now, because this is also what creates the runner the timer uses.
    MacSystem& mac = system();
    // The person's stop command, once the script has started.
    QTimer stop;
    // Fires while the event loop runs inside awaitTask. It waits for the first logged call, so
    // there is a process to stop, and then switches itself off; otherwise it would go on to stop
    // the Wi-Fi and battery programs as well.
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (!calls().isEmpty()) {
            runner->stopAll();
            stop.stop();
        }
    });
    stop.start(10);
    // Only volume and mute are missing. The programs after the stopped script ran as usual.
    EXPECT_EQ(awaitTask(mac.status()).toJSON(),
        JSONValue(JSONObject { { u"battery_percent"_s, 100 }, { u"charging"_s, true }, { u"dark_mode"_s, false }, { u"on_power"_s, true },
            { u"wifi"_s, true } }));
}

TEST_F(MacSystemTest, settingsReachTheScriptsAsArguments)
{
    // Levels outside the range are brought to its nearest end, so 150 is set as 100 and -5 as 0.
    awaitTask(system().setVolume(150));
    EXPECT_EQ(state(u"volume"_s), u"100"_s);
    awaitTask(system().setVolume(-5));
    EXPECT_EQ(state(u"volume"_s), u"0"_s);
    awaitTask(system().setMuted(true));
    awaitTask(system().setDarkMode(false));
    // The script text is the same for every value, and the value follows as a separate argument.
    // It is never pasted into the script, so it can't change what the script does. Truth values
    // travel as the words true and false, and the script compares them with "true".
    EXPECT_EQ(calls(),
        (QStringList {
            u"-e on run argv -e set volume output volume ((item 1 of argv) as integer) -e end run 100"_s,
            u"-e on run argv -e set volume output volume ((item 1 of argv) as integer) -e end run 0"_s,
            u"-e on run argv -e set volume output muted ((item 1 of argv) is \"true\") -e end run true"_s,
            u"-e on run argv -e tell application \"System Events\" to tell appearance preferences to set dark mode to ((item 1 of argv) is \"true\") -e end run false"_s,
        }));
    EXPECT_EQ(state(u"muted"_s), u"true"_s);
    EXPECT_EQ(state(u"dark"_s), u"false"_s);
}

TEST_F(MacSystemTest, aFailingChangeThrowsTheMessageForTheAgent)
{
    // Each row names the call that fails, the manner of failing, the change that makes the call
    // and the sentence the agent should get. For osascript a message on standard output isn't
    // used, so the general sentence appears. For networksetup and pmset it is used. A failed port
    // listing looks the same as a Mac without Wi-Fi.
    struct Case {
        const char* name;
        const char* call;
        const char* how;
        std::function<QCoro::Task<void>(MacSystem&)> change;
        QString message;
    } cases[] = {
        { "volume without Automation", "volume", "automation", [](MacSystem& s) { return s.setVolume(5); }, automationText },
        { "dark mode without Accessibility", "darkmode", "accessibility", [](MacSystem& s) { return s.setDarkMode(true); }, accessibilityText },
        { "mute failing", "muted", "status", [](MacSystem& s) { return s.setMuted(true); }, u"osascript: muted failed."_s },
        { "mute failing silently", "muted", "status-stdout", [](MacSystem& s) { return s.setMuted(true); }, u"macOS refused the change."_s },
        { "lock without Accessibility", "lock", "accessibility", [](MacSystem& s) { return s.power(PowerAction::lockScreen); }, accessibilityText },
        { "Wi-Fi answering Error", "setairportpower", "error", [](MacSystem& s) { return s.setWiFi(false); },
            u"Error: setairportpower could not be done."_s },
        { "Wi-Fi failing", "setairportpower", "status", [](MacSystem& s) { return s.setWiFi(true); }, u"networksetup: setairportpower failed."_s },
        { "Wi-Fi failing on standard output", "setairportpower", "status-stdout", [](MacSystem& s) { return s.setWiFi(true); },
            u"networksetup: setairportpower failed."_s },
        { "no Wi-Fi listing", "listallhardwareports", "status", [](MacSystem& s) { return s.setWiFi(true); }, u"This Mac has no Wi-Fi."_s },
        { "sleep exiting 1", "sleepnow", "status", [](MacSystem& s) { return s.power(PowerAction::sleep); }, u"pmset: sleepnow failed."_s },
        { "display sleep exiting 1 with its message on standard output", "displaysleepnow", "status-stdout",
            [](MacSystem& s) { return s.power(PowerAction::sleepDisplay); }, u"pmset: displaysleepnow failed."_s },
        { "open failing", "open", "status", [](MacSystem& s) { return s.openApp(u"Notes"_s, false); }, u"open: open failed."_s },
    };
    for (const Case& c : cases) {
        startOver();
        // openApp looks for the bundle before it starts a program, so without this the last row
        // would fail with another sentence.
        ASSERT_TRUE(writeAppBundle(data + u"/Applications/Notes.app"_s, u"com.example.Notes"_s));
        // After startOver, which empties the folder this file goes into.
        failCall(QString::fromUtf8(c.call), c.how);
        EXPECT_EQ(failureOf(c.change(system())), c.message.toStdString()) << c.name;
    }
}

TEST_F(MacSystemTest, wifiAndPowerCallTheirPrograms)
{
    // The port listing isn't remembered: this call and setWiFi each ask for it, so it appears
    // twice in the log below.
    EXPECT_TRUE(awaitTask(system().hasWiFi()));
    awaitTask(system().setWiFi(false));
    EXPECT_EQ(state(u"wifi"_s), u"Off"_s);
    awaitTask(system().power(PowerAction::sleep));
    awaitTask(system().power(PowerAction::sleepDisplay));
    awaitTask(system().power(PowerAction::lockScreen));
    EXPECT_EQ(calls(),
        (QStringList { u"-listallhardwareports"_s, u"-listallhardwareports"_s, u"-setairportpower en0 off"_s, u"sleepnow"_s,
            u"displaysleepnow"_s, u"-e tell application \"System Events\" to keystroke \"q\" using {control down, command down}"_s }));
    EXPECT_EQ(awaitTask(system().status()).wifi, false);
}

TEST_F(MacSystemTest, aMissingProgramCannotStart)
{
    // Works only because the backend isn't built yet; it takes its copy of the table when system()
    // is first called.
    programs.clear();
    // The prefix "other: " shows that a program which can't start isn't reported as an
    // ActionError, unlike one that ran and failed.
    EXPECT_EQ(failureOf(system().setVolume(10)), "other: “osascript” isn't available on this computer.");
    EXPECT_EQ(failureOf(system().power(PowerAction::sleep)), "other: “pmset” isn't available on this computer.");
    // Without networksetup there is no listing, which counts as having no Wi-Fi. Switching it on
    // then fails with that sentence and not with one about a missing program.
    EXPECT_FALSE(awaitTask(system().hasWiFi()));
    EXPECT_EQ(failureOf(system().setWiFi(true)), "This Mac has no Wi-Fi.");
}

TEST_F(MacSystemTest, findsInstalledAppsByIdentifierFolderAndRunningApp)
{
    // Atlas runs but has no bundle on disk, so only the search among running apps can find it. The
    // accessory app must not be found that way.
    writeDesktop(R"({"apps": [{"pid": 5, "name": "Atlas", "bundleId": "com.example.Atlas"}, {"pid": 6, "name": "Dock Helper",
        "bundleId": "com.example.DockHelper", "activationPolicy": "accessory"}]})");
    // The name has ".app" in its middle as well, so only the ending may be cut off.
    ASSERT_TRUE(writeAppBundle(home + u"/Applications/Photo.appliance.app"_s, u"com.example.Photo"_s));
    // Safari lies in two folders with different identifiers. The one in Applications has to win
    // over the one in System/Applications.
    ASSERT_TRUE(writeAppBundle(data + u"/Applications/Safari.app"_s, u"com.example.Safari"_s));
    ASSERT_TRUE(writeAppBundle(data + u"/System/Applications/Safari.app"_s, u"com.example.SystemSafari"_s));
    ASSERT_TRUE(writeAppBundle(data + u"/System/Applications/TextEdit.app"_s, u"com.example.TextEdit"_s));
    ASSERT_TRUE(writeAppBundle(data + u"/Applications/Utilities/Plain.app"_s, std::nullopt));
    // Identifiers and names of bundles on disk must match letter for letter, so
    // "com.example.safari" finds nothing. Running apps match in any letter case, so "atlas" and
    // "com.example.atlas" both find Atlas. A trailing ".app" in the request is ignored, and a
    // bundle without an identifier is still found by its name.
    struct Case {
        QString app;
        std::optional<InstalledApp> found;
    } cases[] = {
        { u"com.example.Photo"_s, InstalledApp { u"Photo.appliance"_s, u"com.example.Photo"_s } },
        { u"com.example.TextEdit"_s, InstalledApp { u"TextEdit"_s, u"com.example.TextEdit"_s } },
        { u"Safari.app"_s, InstalledApp { u"Safari"_s, u"com.example.Safari"_s } },
        { u"Safari"_s, InstalledApp { u"Safari"_s, u"com.example.Safari"_s } },
        { u"TextEdit"_s, InstalledApp { u"TextEdit"_s, u"com.example.TextEdit"_s } },
        { u"Plain"_s, InstalledApp { u"Plain"_s, std::nullopt } },
        { u"Photo.appliance"_s, InstalledApp { u"Photo.appliance"_s, u"com.example.Photo"_s } },
        { u"atlas"_s, InstalledApp { u"Atlas"_s, u"com.example.Atlas"_s } },
        { u"com.example.atlas"_s, InstalledApp { u"Atlas"_s, u"com.example.Atlas"_s } },
        { u"Dock Helper"_s, std::nullopt },
        { u"com.example.safari"_s, std::nullopt },
        { u"Nothing"_s, std::nullopt },
    };
    for (const Case& c : cases) {
        const auto found = awaitTask(system().findInstalledApp(c.app));
        EXPECT_EQ(found, c.found) << c.app.toStdString() << " found " << (found ? found->name.toStdString() : "nothing");
    }
}

TEST_F(MacSystemTest, opensAppsBehindUnlessAskedToBringThemForward)
{
    ASSERT_TRUE(writeAppBundle(data + u"/Applications/Notes.app"_s, u"com.example.Notes"_s));
    ASSERT_TRUE(writeAppBundle(data + u"/Applications/Plain.app"_s, std::nullopt));
    // Without a wish for the front, "-g" keeps the app behind. An app with an identifier is opened
    // by it with "-b"; Plain has none, so its name goes to "-a", with the ".app" removed.
    awaitTask(system().openApp(u"Notes"_s, false));
    awaitTask(system().openApp(u"Plain.app"_s, true));
    EXPECT_EQ(calls(), (QStringList { u"-g -b com.example.Notes"_s, u"-a Plain"_s }));
    // An app that isn't installed gets a sentence of the backend's own, not one from open.
    EXPECT_EQ(failureOf(system().openApp(u"Atlas"_s, false)), "No app called “Atlas” is installed on this Mac.");
}

TEST_F(MacSystemTest, findsOnlyRegularRunningAppsInAnyLetterCase)
{
    // The app with pid 2 has neither name nor identifier, and pid 3 has only an identifier. Notes
    // and notes differ in letter case alone, to show which of two matches is taken.
    writeDesktop(R"({"frontmost": 3, "apps": [{"pid": 1, "name": "Menu Clock", "bundleId": "com.example.Clock", "activationPolicy": "accessory"},
        {"pid": 2}, {"pid": 3, "bundleId": "com.example.Nameless"}, {"pid": 4, "name": "Notes", "bundleId": "com.example.Notes"},
        {"pid": 5, "name": "notes", "bundleId": "com.example.Other"}, {"pid": 6, "name": "Hidden", "activationPolicy": "prohibited"}]})");
    // The first match in the list wins, so "NOTES" gives pid 4, and pid 5 is reached through its
    // identifier. An app without a name goes by its identifier. The last flag is true for pid 3
    // alone, the frontmost app. An empty request finds nothing, even though pid 2 has no name.
    struct Case {
        QString app;
        std::optional<RunningApp> found;
    } cases[] = {
        { u"NOTES"_s, RunningApp { u"Notes"_s, u"com.example.Notes"_s, false, false } },
        { u"com.example.other"_s, RunningApp { u"notes"_s, u"com.example.Other"_s, false, false } },
        { u"com.example.nameless"_s, RunningApp { u"com.example.Nameless"_s, u"com.example.Nameless"_s, false, true } },
        { u"Menu Clock"_s, std::nullopt },
        { u"Hidden"_s, std::nullopt },
        { u""_s, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(awaitTask(system().findRunningApp(c.app)), c.found) << c.app.toStdString();
}

TEST_F(MacSystemTest, quittingAsksTheAppAndWatchesItGo)
{
    // An app without "onQuit" goes away when asked; the other two stay open or refuse. Two apps
    // share the name Notes, so the identifier has to decide between them.
    writeDesktop(R"({"apps": [{"pid": 1, "name": "Notes", "bundleId": "com.example.Notes"},
        {"pid": 2, "name": "Pages", "bundleId": "com.example.Pages", "onQuit": "staysOpen"},
        {"pid": 3, "name": "Mail", "onQuit": "refuses"}, {"pid": 4, "name": "Notes", "bundleId": "com.example.Second"}]})");
    // True means the app is gone, false that it took the request but was still open when the
    // polling ended. A refused request throws. An app that wasn't running at all counts as gone.
    EXPECT_TRUE(awaitTask(system().quitApp(u"com.example.Notes"_s, u"Notes"_s)));
    EXPECT_FALSE(awaitTask(system().quitApp(u"com.example.Pages"_s, u"Pages"_s)));
    // failureOf takes a task without a result, so this coroutine awaits the quit and drops its
    // answer. Mail has no identifier and is found by name alone.
    EXPECT_EQ(failureOf([this]() -> QCoro::Task<void> { co_await system().quitApp(std::nullopt, u"Mail"_s); }()),
        "Mail didn't accept the request to quit.");
    EXPECT_TRUE(awaitTask(system().quitApp(u"com.example.Gone"_s, u"Gone"_s)));

    EXPECT_EQ(awaitTask(system().findRunningApp(u"com.example.Notes"_s)), std::nullopt);
    EXPECT_NE(awaitTask(system().findRunningApp(u"com.example.Second"_s)), std::nullopt) << "only the app with the identifier quit";
    EXPECT_NE(awaitTask(system().findRunningApp(u"Pages"_s)), std::nullopt);
}
