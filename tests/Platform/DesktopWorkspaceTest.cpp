/*
 * Checks the desktop that DesktopWorkspace reads from desktop.json in a data folder: its defaults,
 * its answer to a broken file, quitting, launching, and finding installed apps by bundle
 * identifier. The fixture gives each test an empty data and home folder; a test writes the JSON
 * first and then builds the workspace, which reads it on construction. Later changes live in that
 * object alone, while app bundles are looked up on disk when asked for.
 */
#include "Platform/DesktopWorkspace.h"

#include "support/AppBundles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using test::writeAppBundle;

namespace {

class DesktopWorkspaceTest : public testing::Test {
protected:
    DesktopWorkspaceTest()
        : data(root.filePath(u"data"_s))
        , home(root.filePath(u"home"_s))
    {
        QDir().mkpath(data);
        QDir().mkpath(home);
    }

    // Call this before building the DesktopWorkspace that should see the content. It replaces an
    // earlier file, and the bytes are on disk when it returns, because the QFile closes as it goes
    // out of scope.
    void writeDesktop(const QByteArray& json)
    {
        QFile file(data + u"/desktop.json"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // Must stay declared before data and home: members are initialised in this order, and both
    // paths are made from root.
    QTemporaryDir root;
    QString data;
    QString home;
};

// Builds the expected value for comparisons with runningApps. The policy defaults to regular,
// which is also what an app in the JSON gets when it names none.
Workspace::App app(qint64 pid, std::optional<QString> name, std::optional<QString> bundleId,
    Workspace::ActivationPolicy policy = Workspace::ActivationPolicy::regular)
{
    return { pid, std::move(name), std::move(bundleId), policy };
}

} // namespace

TEST_F(DesktopWorkspaceTest, withoutAFileNoAppRunsAndTheProcessIsTrusted)
{
    const DesktopWorkspace desktop(data, home);
    EXPECT_TRUE(desktop.runningApps().empty());
    EXPECT_EQ(desktop.frontmostPid(), std::nullopt);
    EXPECT_TRUE(desktop.isTrusted());
    EXPECT_EQ(desktop.globalDefault(u"AppleInterfaceStyle"_s), std::nullopt);
}

TEST_F(DesktopWorkspaceTest, readsTheDesktopWithItsDefaults)
{
    writeDesktop(R"({"trusted": false, "frontmost": 12, "globalDefaults": {"AppleInterfaceStyle": "Dark", "Count": 3},
        "apps": [{"pid": 12, "name": "Notes", "bundleId": "com.example.Notes"},
                 {"pid": 30, "bundleId": "com.example.Agent", "activationPolicy": "accessory"},
                 {"pid": 31, "name": "Helper", "activationPolicy": "prohibited", "onQuit": "refuses"}]})");
    const DesktopWorkspace desktop(data, home);
    EXPECT_FALSE(desktop.isTrusted());
    EXPECT_EQ(desktop.frontmostPid(), 12);
    EXPECT_EQ(desktop.globalDefault(u"AppleInterfaceStyle"_s), u"Dark"_s);
    // Count is there, but as a number; globalDefault answers only with texts.
    EXPECT_EQ(desktop.globalDefault(u"Count"_s), std::nullopt);
    // The apps keep the order of the file, and a name or bundleId left out is nullopt, not an
    // empty text.
    EXPECT_EQ(desktop.runningApps(),
        (std::vector<Workspace::App> { app(12, u"Notes"_s, u"com.example.Notes"_s),
            app(30, std::nullopt, u"com.example.Agent"_s, Workspace::ActivationPolicy::accessory),
            app(31, u"Helper"_s, std::nullopt, Workspace::ActivationPolicy::prohibited) }));
}

// One fault discards the whole file, not just the part it is in. Several cases therefore also
// carry "trusted": false or a sound app with pid 4: neither may survive, and the workspace must
// end up as if there were no file.
TEST_F(DesktopWorkspaceTest, aFileThatDoesNotReadIsSaidAndCountsAsNone)
{
    struct Case {
        const char* name;
        QByteArray json;
        // A piece of the expected message. It names the place of the fault, counting from 1 at
        // each level, as in "child 1 of window 1 of app 1".
        const char* said;
    } cases[] = {
        { "not JSON", "{\"apps\": [", "is not JSON" },
        { "a list", "[]", "is not a JSON object" },
        { "trusted a text", R"({"trusted": "no"})", "“trusted” is not true or false" },
        { "an app without pid", R"({"trusted": false, "apps": [{"name": "Notes"}]})", "app 1 has no “pid”" },
        { "a pid given twice", R"({"trusted": false, "apps": [{"pid": 4}, {"pid": 4}]})", "the pid 4 is given twice" },
        { "a broken pid", R"({"apps": [{"pid": 4.5}]})", "the “pid” of app 1 is not a process id" },
        { "an unknown policy", R"({"apps": [{"pid": 4, "activationPolicy": "hidden"}]})",
            "“activationPolicy” of app 1 is not one of its words" },
        { "an unknown quit", R"({"apps": [{"pid": 4, "onQuit": "never"}]})", "“onQuit” of app 1 is not one of its words" },
        { "a name not a text", R"({"apps": [{"pid": 4, "name": 7}]})", "“name” of app 1 is not a text" },
        { "idle time a text", R"({"idleSeconds": "long"})", "“idleSeconds” is not a number of seconds" },
        { "a scale of nothing", R"({"scale": 0})", "“scale” is not a number of pixels a point" },
        { "a picture of neither kind", R"({"apps": [{"pid": 4, "windows": [{"picture": "photo"}]}]})",
            "“picture” of window 1 of app 1 is neither “plain” nor “noise”" },
        { "windows not a list", R"({"apps": [{"pid": 4, "windows": {}}]})", "“windows” of app 1 is not a list" },
        { "a position of one number", R"({"apps": [{"pid": 4, "windows": [{"AXChildren": [{"AXPosition": [1]}]}]}]})",
            "“AXPosition” of child 1 of window 1 of app 1 is not two numbers" },
        { "an unknown effect", R"({"apps": [{"pid": 4, "menus": [{"on": {"AXPress": [{"explode": "self"}]}}]}]})",
            "effect 1 of “AXPress” of “on” of menu 1 of app 1 is none of" },
        { "a launched app without pid", R"({"apps": [{"pid": 4, "menuBar": {"on": {"AXPress": [{"launch": {"name": "X"}}]}}}]})",
            "an app launched by AXPress has no “pid”" },
    };
    for (const Case& c : cases) {
        writeDesktop(c.json);
        // The message is written while the constructor reads the file, so the capture has to start
        // before it and end after it.
        testing::internal::CaptureStderr();
        const DesktopWorkspace desktop(data, home);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(said.find("desktop.json"), std::string::npos) << c.name << ": " << said;
        EXPECT_TRUE(desktop.runningApps().empty()) << c.name;
        EXPECT_TRUE(desktop.isTrusted()) << c.name;
    }
}

TEST_F(DesktopWorkspaceTest, quittingChangesOnlyTheListInMemory)
{
    // One app for each answer to quit: Notes, with no "onQuit", goes; Pages accepts but stays
    // open; Mail refuses.
    const QByteArray json = R"({"frontmost": 1, "apps": [{"pid": 1, "name": "Notes"}, {"pid": 2, "name": "Pages", "onQuit": "staysOpen"},
        {"pid": 3, "name": "Mail", "onQuit": "refuses"}]})";
    writeDesktop(json);
    DesktopWorkspace desktop(data, home);
    EXPECT_TRUE(desktop.terminate(1));
    // True means that the request was accepted, not that the app has gone: Pages is still in the
    // list below.
    EXPECT_TRUE(desktop.terminate(2));
    EXPECT_FALSE(desktop.terminate(3));
    EXPECT_TRUE(desktop.terminate(99)) << "an app that is gone is gone";
    EXPECT_EQ(desktop.runningApps(), (std::vector<Workspace::App> { app(2, u"Pages"_s, std::nullopt), app(3, u"Mail"_s, std::nullopt) }));
    EXPECT_EQ(desktop.frontmostPid(), std::nullopt) << "the front app quit";

    QFile file(data + u"/desktop.json"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), json);
    // A second workspace reads the untouched file and so has all three apps again.
    EXPECT_EQ(DesktopWorkspace(data, home).runningApps().size(), 3u);
}

TEST_F(DesktopWorkspaceTest, findsInstalledAppsInTheFoldersInTheirOrder)
{
    // Built before any bundle exists. The lookups below still find them, so the folders have to be
    // read at the time of the call.
    const DesktopWorkspace desktop(data, home);
    EXPECT_EQ(desktop.applicationFolders(),
        (QStringList { data + u"/Applications"_s, data + u"/System/Applications"_s, data + u"/System/Applications/Utilities"_s,
            data + u"/Applications/Utilities"_s, home + u"/Applications"_s }));

    // Early and Later share an identifier. Later wins because its folder stands fourth in the list
    // and the home folder fifth; the names play no part across folders.
    ASSERT_TRUE(writeAppBundle(home + u"/Applications/Early.app"_s, u"com.example.Same"_s));
    ASSERT_TRUE(writeAppBundle(data + u"/Applications/Utilities/Later.app"_s, u"com.example.Same"_s));
    ASSERT_TRUE(writeAppBundle(data + u"/System/Applications/Zed.app"_s, u"com.example.Zed"_s));
    // Two bundles in one folder with the same identifier: Alpha is found although Zed was written
    // first, so names decide within a folder.
    ASSERT_TRUE(writeAppBundle(data + u"/System/Applications/Alpha.app"_s, u"com.example.Zed"_s));
    // A bundle without an identifier, in the first folder searched, must not stop the search.
    ASSERT_TRUE(writeAppBundle(data + u"/Applications/Plain.app"_s, std::nullopt));
    ASSERT_TRUE(writeAppBundle(data + u"/Applications/Deep/Inner.app"_s, u"com.example.Inner"_s));
    ASSERT_TRUE(writeAppBundle(data + u"/Applications/NotABundle"_s, u"com.example.Folder"_s));

    EXPECT_EQ(desktop.applicationPath(u"com.example.Same"_s), data + u"/Applications/Utilities/Later.app"_s);
    EXPECT_EQ(desktop.applicationPath(u"com.example.Zed"_s), data + u"/System/Applications/Alpha.app"_s);
    EXPECT_EQ(desktop.applicationPath(u"com.example.same"_s), std::nullopt) << "the identifier is matched exactly";
    EXPECT_EQ(desktop.applicationPath(u"com.example.Inner"_s), std::nullopt) << "only bundles directly inside a folder";
    EXPECT_EQ(desktop.applicationPath(u"com.example.Folder"_s), std::nullopt) << "only .app folders";
    EXPECT_EQ(desktop.applicationPath(u"nested.not.this"_s), std::nullopt) << "only the top dictionary's key";
}

TEST(WorkspaceBundles, readsTheIdentifierOfTheTopDictionaryOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(writeAppBundle(folder.filePath(u"Notes.app"_s), u"com.example.Notes"_s));
    ASSERT_TRUE(writeAppBundle(folder.filePath(u"Plain.app"_s), std::nullopt));
    EXPECT_EQ(Workspace::bundleIdentifier(folder.filePath(u"Notes.app"_s)), u"com.example.Notes"_s);
    EXPECT_EQ(Workspace::bundleIdentifier(folder.filePath(u"Plain.app"_s)), std::nullopt);
    EXPECT_EQ(Workspace::bundleIdentifier(folder.filePath(u"Missing.app"_s)), std::nullopt);

    // Each list resembles a property list but lacks one thing the reader needs: XML at all, the
    // plist element around the dictionary, a string as the value, or any characters in that
    // string. An empty identifier counts as none.
    struct Case {
        const char* name;
        QByteArray list;
    } unreadable[] = {
        { "not XML", "CFBundleIdentifier = com.example.Notes" },
        { "not a plist", "<dict><key>CFBundleIdentifier</key><string>com.example.Notes</string></dict>" },
        { "not a text", "<plist><dict><key>CFBundleIdentifier</key><integer>4</integer></dict></plist>" },
        { "empty", "<plist><dict><key>CFBundleIdentifier</key><string></string></dict></plist>" },
    };
    for (const Case& c : unreadable) {
        // The case's name goes into the path, so each case has a bundle of its own.
        const QString bundle = folder.filePath(QString::fromUtf8(c.name) + u".app"_s);
        QDir().mkpath(bundle + u"/Contents"_s);
        QFile file(bundle + u"/Contents/Info.plist"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.list);
        // Puts the buffered bytes on disk before bundleIdentifier opens the file. Without it the
        // reader could meet an empty file, and each case would pass without its content being
        // looked at.
        file.close();
        EXPECT_EQ(Workspace::bundleIdentifier(bundle), std::nullopt) << c.name;
    }
}

TEST_F(DesktopWorkspaceTest, openingAnAppBringsItForwardAndStartsItOnlyOnce)
{
    // The JSON gives no path for Notes, so only the bundle identifier ties the running app to
    // Notes.app.
    writeDesktop(R"({"frontmost": 1, "apps": [{"pid": 1, "name": "Notes", "bundleId": "com.example.Notes"}]})");
    const QString safariPath = data + u"/Applications/Safari.app"_s;
    const QString notesPath = data + u"/Applications/Notes.app"_s;
    ASSERT_TRUE(writeAppBundle(safariPath, u"com.apple.Safari"_s));
    ASSERT_TRUE(writeAppBundle(notesPath, u"com.example.Notes"_s));
    DesktopWorkspace desktop(data, home);

    const std::optional<qint64> safari = desktop.launch(safariPath);
    // The workspace chooses the new pid, so the test compares it only with itself. Stopping here
    // also keeps an empty optional from matching an empty frontmostPid in the next check.
    ASSERT_TRUE(safari);
    EXPECT_EQ(desktop.frontmostPid(), safari);
    EXPECT_EQ(desktop.launch(safariPath), safari) << "a running app comes forward";
    EXPECT_EQ(desktop.runningApps().size(), 2u);
    // Notes already runs as pid 1, so that pid comes back and moves to the front in place of
    // Safari.
    EXPECT_EQ(desktop.launch(notesPath), 1);
    EXPECT_EQ(desktop.frontmostPid(), 1);
    EXPECT_EQ(desktop.launch(data + u"/Applications/Missing.app"_s), std::nullopt);
    EXPECT_EQ(desktop.frontmostPid(), 1) << "nothing that did not start comes forward";
}
