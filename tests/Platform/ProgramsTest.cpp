/*
 * Checks the table that maps a program's name to its path on this machine, with nothing for a name
 * that is absent. A JSON file can change the defaults, read either directly or through a path in
 * an environment variable; the tests write such files into temporary folders and look up the
 * results.
 */
#include "Platform/Programs.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// Opening for writing empties the file, so repeated calls in one folder replace the text. The file
// is closed on return, before the caller reads it.
QString writeFile(const QTemporaryDir& folder, const QByteArray& text)
{
    const QString path = folder.filePath(QStringLiteral("programs.json"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

} // namespace

TEST(Programs, onlyTheShellsThisMachineSharesWithMacOSArePresentByDefault)
{
    const Programs programs;
    EXPECT_EQ(programs.path(QStringLiteral("sqlite3")), QStringLiteral("/usr/bin/sqlite3"));
    EXPECT_EQ(programs.path(QStringLiteral("zsh")), QStringLiteral("/bin/zsh"));
    for (const char* name : { "osascript", "shortcuts", "open", "networksetup", "pmset", "unknown" })
        EXPECT_EQ(programs.path(QString::fromUtf8(name)), std::nullopt) << name;
    // The build puts our own picture converter beside every program, this test's too.
    EXPECT_EQ(programs.path(QStringLiteral("sips")), QCoreApplication::applicationDirPath() + QStringLiteral("/tandrel-sips"));
    // The Mac table still lists a program that the default lookup reports as absent here.
    EXPECT_EQ(Programs::macPaths().at(QStringLiteral("shortcuts")), QStringLiteral("/usr/bin/shortcuts"));
}

TEST(Programs, overrideFileReplacesAndRemovesPaths)
{
    QTemporaryDir folder;
    // A string replaces a path or adds a name, null removes one, and names left out, such as zsh,
    // keep their default.
    const Programs programs = Programs::fromFile(
        writeFile(folder, R"({"shortcuts": "/tmp/standins/shortcuts", "sqlite3": null, "extra": "/opt/x"})"));
    EXPECT_EQ(programs.path(QStringLiteral("shortcuts")), QStringLiteral("/tmp/standins/shortcuts"));
    EXPECT_EQ(programs.path(QStringLiteral("sqlite3")), std::nullopt);
    EXPECT_EQ(programs.path(QStringLiteral("zsh")), QStringLiteral("/bin/zsh"));
    EXPECT_EQ(programs.path(QStringLiteral("extra")), QStringLiteral("/opt/x"));
}

TEST(Programs, badOverrideFileIsRefused)
{
    QTemporaryDir folder;
    // In order: not an object, broken JSON, a path that is not absolute, and a value that is not a
    // string.
    for (const QByteArray& text : { QByteArray("[1]"), QByteArray("{"), QByteArray(R"({"zsh": "zsh"})"),
             QByteArray(R"({"zsh": 3})") }) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_THROW(Programs::fromFile(writeFile(folder, text)), Programs::Error);
    }
    EXPECT_THROW(Programs::fromFile(folder.filePath(QStringLiteral("absent.json"))), Programs::Error);
}

TEST(Programs, environmentNamesTheOverrideFile)
{
    QTemporaryDir folder;
    qputenv(Programs::overridesVariable, writeFile(folder, R"({"osascript": "/tmp/osascript"})").toUtf8());
    EXPECT_EQ(Programs::fromEnvironment().path(QStringLiteral("osascript")), QStringLiteral("/tmp/osascript"));
    // Without the variable the defaults apply again; clearing it also keeps the setting from later
    // tests.
    qunsetenv(Programs::overridesVariable);
    EXPECT_EQ(Programs::fromEnvironment().path(QStringLiteral("osascript")), std::nullopt);
}
