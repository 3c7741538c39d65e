/*
 * Checks how a URL's scheme leads to a desktop entry, and how that entry's Exec line becomes a
 * running program. The fixture writes entries and mimeapps.list files into a temporary folder and
 * builds an opener over it, so the person's own settings play no part. The lookup tests go from
 * the configured default down to the data folders; the others start a real script, try entries
 * that cannot run, and split Exec lines without starting anything.
 */
#include "Platform/DesktopUrlOpener.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// An XDG tree of the test's own: config/ with its mimeapps.list, and two data folders.
class DesktopUrlOpenerTest : public testing::Test {
protected:
    // Makes the folders on the way and replaces any earlier content, so a test can write the same
    // list again to change a setting. It returns void because ASSERT_TRUE needs that; a failed
    // assertion leaves only this helper, not the test calling it.
    void write(const QString& relative, const QByteArray& text)
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // The id serves as both file name and Name. The default Exec, "true", is enough for tests that
    // only look an entry up.
    void entry(const QString& folder, const QString& id, const QByteArray& mimeTypes, const QByteArray& exec = "true")
    {
        write(folder + "/applications/" + id,
            "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + exec + "\nMimeType=" + mimeTypes + "\n");
    }

    // Builds a new opener on each call, so a lookup works from the files as they are at that
    // moment. The order of the data folders matters: "data" comes before "system".
    DesktopUrlOpener opener() const
    {
        return DesktopUrlOpener({ root.filePath("config") }, { root.filePath("data"), root.filePath("system") });
    }

    QTemporaryDir root;
};

TEST_F(DesktopUrlOpenerTest, TheDefaultBeatsAnEntryListingTheType)
{
    entry("data", "a-lister.desktop", "text/plain;x-scheme-handler/tandrelhome;");
    entry("system", "app.tandrel.home.desktop", "x-scheme-handler/other;");
    EXPECT_EQ(opener().applicationFor(QUrl("tandrelhome://show")), "a-lister.desktop");

    write("config/mimeapps.list", "[Added Associations]\nx-scheme-handler/tandrelhome=a-lister.desktop;\n"
                                  "[Default Applications]\nx-scheme-handler/tandrelhome=app.tandrel.home.desktop;\n");
    // The default wins although its own entry lists only x-scheme-handler/other. The capitals make
    // no difference, as QUrl turns a scheme into lower case.
    EXPECT_EQ(opener().applicationFor(QUrl("TANDRELHOME://show")), "app.tandrel.home.desktop");
    EXPECT_EQ(opener().applicationFor(QUrl("tandrelmac://home-helper")), std::nullopt);
}

TEST_F(DesktopUrlOpenerTest, ADefaultNamingAMissingEntryFallsThrough)
{
    entry("system", "a-lister.desktop", "x-scheme-handler/tandrelhome");
    // It lists no type, so it can be chosen only where a mimeapps.list names it.
    entry("data", "second.desktop", "");
    write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/tandrelhome=gone.desktop;\n");
    EXPECT_EQ(opener().applicationFor(QUrl("tandrelhome://show")), "a-lister.desktop");

    // The next name on the line, then the data folders' own lists.
    write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/tandrelhome=gone.desktop;second.desktop\n");
    EXPECT_EQ(opener().applicationFor(QUrl("tandrelhome://show")), "second.desktop");
    write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/tandrelhome=gone.desktop\n");
    write("system/applications/mimeapps.list", "[Default Applications]\nx-scheme-handler/tandrelhome=second.desktop\n");
    EXPECT_EQ(opener().applicationFor(QUrl("tandrelhome://show")), "second.desktop");

    // A hidden entry in the first data folder hides the one behind it.
    write("data/applications/a-lister.desktop", "[Desktop Entry]\nHidden=true\n");
    // This list would still name second.desktop. With it gone, the one candidate left is a-lister,
    // which the hidden entry masks.
    QFile::remove(root.filePath("system/applications/mimeapps.list"));
    EXPECT_EQ(opener().applicationFor(QUrl("tandrelhome://show")), std::nullopt);
}

TEST_F(DesktopUrlOpenerTest, RunsTheEntrysExecWithTheURLAsOneArgumentAndNoShell)
{
    const QString recorded = root.filePath("recorded");
    // Written aside and renamed, so the file never exists half written while the test polls for it.
    write("my tools/record", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$RECORD_TO.part\" && mv \"$RECORD_TO.part\" \"$RECORD_TO\"\n");
    QFile::setPermissions(root.filePath("my tools/record"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    qputenv("RECORD_TO", recorded.toUtf8());
    // The program's path contains a blank and so has to be quoted in Exec.
    entry("data", "app.tandrel.home.desktop", "x-scheme-handler/tandrelhome",
        "\"" + root.filePath("my tools/record").toUtf8() + "\" %u %i");

    ASSERT_TRUE(opener().open(QUrl("tandrelhome://pair#A;B $(x)"), UrlOpener::Mode::background));
    // The script runs as a process of its own, so its result is waited for, at most ten seconds.
    QDeadlineTimer guard(10'000);
    while (!QFile::exists(recorded) && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QFile file(recorded);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The script records its argument count and the first argument. The 1 shows that %i added
    // nothing and that the blank did not split the URL; a shell would have acted on the ; and the
    // $(x).
    EXPECT_EQ(file.readAll(), "1|tandrelhome://pair#A;B $(x)");
    qunsetenv("RECORD_TO");
}

TEST_F(DesktopUrlOpenerTest, AnEntryThatCannotRunDoesNotOpen)
{
    // An unclosed quote gives an empty command, as the last case of the table below shows, so
    // there is nothing to start.
    entry("data", "app.tandrel.home.desktop", "x-scheme-handler/tandrelhome", "\"unclosed %u");
    EXPECT_FALSE(opener().open(QUrl("tandrelhome://hello"), UrlOpener::Mode::ordinary));
    // Overwrites the same entry. This Exec line splits well, but the program does not exist, and
    // open has to report that too.
    entry("data", "app.tandrel.home.desktop", "x-scheme-handler/tandrelhome", "/nonexistent/program %u");
    EXPECT_FALSE(opener().open(QUrl("tandrelhome://hello"), UrlOpener::Mode::ordinary));
}

TEST(DesktopUrlOpenerCommand, SplitsExecAndFillsItsFieldCodes)
{
    struct Case {
        const char* name;
        QString exec;
        QStringList command;
    };
    // The blank inside shows that the URL is put in after the splitting: it stays one argument.
    const QString url = QStringLiteral("x://y z");
    const Case cases[] = {
        { "%u", "prog %u", { "prog", url } },
        { "%U, %f and %F too", "prog %U %f --file=%F", { "prog", url, url, "--file=" + url } },
        { "other codes dropped", "prog %i %c %k %u", { "prog", url } },
        { "a literal percent", "prog 100%% %u", { "prog", "100%", url } },
        { "quoted program with escapes", R"("/a b/pr\"og" "\$HOME" %u)", { "/a b/pr\"og", "$HOME", url } },
        { "blanks collapse", "  prog   %u  ", { "prog", url } },
        { "no field code", "prog --flag", { "prog", "--flag" } },
        { "unclosed quote", "\"prog %u", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopUrlOpener::command(c.exec, url), c.command) << c.name;
}

} // namespace
