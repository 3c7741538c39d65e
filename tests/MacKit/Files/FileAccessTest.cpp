/*
 * Checks which folders may be shared, which paths can be reached through them and what can be
 * opened. The fixture builds a small home folder inside a temporary one, with a shared Projects
 * folder in it and an unshared folder beside it. grantRefusal judges a folder before it is shared.
 * resolve turns a path into its canonical form plus the shared folder that contains it, or throws.
 * openForReading takes that result and must check again, since the disk can change between the two
 * calls.
 */
#include "MacKit/Files/FileAccess.h"

#include "MacKit/Actions/ActionError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tandrel;

namespace {

// Members are initialized in the order they are declared, and the later paths build on the earlier
// ones, so the order must stay.
struct FileAccessTest : ::testing::Test {
    QTemporaryDir temporary;
    // The temporary folder may itself be reached through a link. Starting from its canonical path
    // lets the expected paths match what FileAccess returns.
    QString root = FileAccess::canonical(temporary.path());
    QString home = root + QStringLiteral("/home");
    QString shared = home + QStringLiteral("/Projects");
    QString outside = root + QStringLiteral("/elsewhere");
    QStringList folders { shared };

    void SetUp() override
    {
        for (const QString& path : { shared + QStringLiteral("/notes"), outside, home + QStringLiteral("/Library/Prefs") })
            ASSERT_TRUE(QDir().mkpath(path));
        writeFile(shared + QStringLiteral("/notes/todo.txt"));
        writeFile(outside + QStringLiteral("/secret.txt"));
    }
    // ASSERT_TRUE returns only from this function, so a failed open is recorded but doesn't stop
    // the caller.
    static void writeFile(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The callback reads folders when it is called, so a test can change the list. It captures
    // this, so the result must not outlive the fixture.
    FileAccess access()
    {
        return FileAccess([this] { return folders; }, home);
    }
    std::optional<QString> refusalOf(const QString& path)
    {
        try {
            access().resolve(path);
            return std::nullopt;
        } catch (const ActionError& error) {
            return error.message();
        }
    }
};

const QString outsideText = QStringLiteral("That path is outside the folders you shared with Tandrel.");

} // namespace

TEST_F(FileAccessTest, grantRefusalGivesEachReason)
{
    const QString system = QStringLiteral(" is part of the system and can't be shared with your AI agent.");
    const QString library = QStringLiteral("Your Library folder holds app data and passwords, so it can't be shared.");
    const QString secret = QStringLiteral("That folder holds keys or passwords, so it can't be shared.");
    // Some of these folders are never created, such as .ssh and vault.kdbx, so a refusal must not
    // depend on the folder existing. Names count as whole parts: home-archive begins like home but
    // lies beside it. The iCloud Drive folder is let through although it lies under Library.
    const struct {
        const char* name;
        QString folder;
        std::optional<QString> reason;
    } cases[] = {
        { "whole disk", QStringLiteral("/"), QStringLiteral("Pick a smaller folder. Sharing the whole disk would share everything.") },
        { "home", home + QStringLiteral("/"),
            QStringLiteral("Pick a smaller folder. Sharing your whole home folder would share everything.") },
        { "folder holding the home folder", root, QStringLiteral("Pick a smaller folder. Sharing your whole home folder would share everything.") },
        { "sibling whose name starts like the home folder", root + QStringLiteral("/home-archive"), std::nullopt },
        { "system folder", QStringLiteral("/Applications/Some.app"), QStringLiteral("/Applications/Some.app") + system },
        { "system folder itself", QStringLiteral("/usr"), QStringLiteral("/usr") + system },
        { "folder of this machine's system", QStringLiteral("/proc/sys"), QStringLiteral("/proc/sys") + system },
        { "Library", home + QStringLiteral("/Library"), library },
        { "inside Library", home + QStringLiteral("/Library/Prefs"), library },
        { "iCloud Drive inside Library", home + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs/Work"),
            std::nullopt },
        { "keys", home + QStringLiteral("/.ssh"), secret },
        { "passwords deeper down", shared + QStringLiteral("/vault.kdbx/parts"), secret },
        { "ordinary folder", shared, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileAccess::grantRefusal(c.folder, home), c.reason);
    }
}

TEST_F(FileAccessTest, localSystemRootsSpareTheHomeFolderInsideThem)
{
    // The same folder is judged twice: /root/Work belongs to the system for a user whose home is
    // elsewhere, but is allowed when /root is the home folder.
    EXPECT_EQ(FileAccess::grantRefusal(QStringLiteral("/root/Work"), QStringLiteral("/home/someone")),
        QStringLiteral("/root/Work is part of the system and can't be shared with your AI agent."));
    EXPECT_EQ(FileAccess::grantRefusal(QStringLiteral("/root/Work"), QStringLiteral("/root")), std::nullopt);
}

TEST_F(FileAccessTest, systemFolderIsNamedByItsCanonicalPath)
{
    // The message must name the link's target, not the link. /usr/lib can be a link itself on some
    // systems, so the expected text is computed.
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/lib"), shared + QStringLiteral("/libraries")));
    EXPECT_EQ(FileAccess::grantRefusal(shared + QStringLiteral("/libraries"), home),
        FileAccess::canonical(QStringLiteral("/usr/lib")) + QStringLiteral(" is part of the system and can't be shared with your AI agent."));
}

TEST_F(FileAccessTest, canonicalFollowsLinksAsFarAsThePathExists)
{
    // The link leads to home/Projects, so link/../Library climbs to home and gives home/Library.
    // Tidying the text first would drop the link and give root/Library. Parts that don't exist,
    // such as new/file.txt, are added to the resolved part.
    ASSERT_TRUE(QFile::link(shared, root + QStringLiteral("/link")));
    EXPECT_EQ(FileAccess::canonical(root + QStringLiteral("/link/")), shared);
    EXPECT_EQ(FileAccess::canonical(root + QStringLiteral("/link/./new/file.txt")), shared + QStringLiteral("/new/file.txt"));
    // ".." after a link climbs from where the link leads.
    EXPECT_EQ(FileAccess::canonical(root + QStringLiteral("/link/../Library")), home + QStringLiteral("/Library"));
}

TEST_F(FileAccessTest, resolveKeepsPathsInsideTheSharedFolders)
{
    const FileAccess files = access();
    EXPECT_EQ(files.resolve(shared + QStringLiteral("/notes/todo.txt")),
        (FileAccess::Resolved { shared + QStringLiteral("/notes/todo.txt"), shared }));
    // The ~ stands for the home folder given to FileAccess. new.txt does not exist, so resolve
    // also accepts files still to be created.
    EXPECT_EQ(files.resolve(QStringLiteral("~/Projects/notes/new.txt")),
        (FileAccess::Resolved { shared + QStringLiteral("/notes/new.txt"), shared }));
    EXPECT_EQ(files.resolve(shared), (FileAccess::Resolved { shared, shared }));
}

TEST_F(FileAccessTest, resolveRefusesEveryWayOut)
{
    ASSERT_TRUE(QFile::link(outside, shared + QStringLiteral("/escape")));
    // Nothing exists at the target yet, but creating a file through the link would put it outside,
    // so even a dangling link must be judged by where it leads.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/not-yet.txt"), shared + QStringLiteral("/dangling")));
    ASSERT_TRUE(QFile::link(shared + QStringLiteral("/notes"), outside + QStringLiteral("/way-in")));
    // The climbing path goes from notes up to Projects, home and root, then down into elsewhere.
    // The way-in link is allowed because the place it leads to counts, not the place it starts
    // from.
    const struct {
        const char* name;
        QString path;
        std::optional<QString> refusal;
    } cases[] = {
        { "outside", outside + QStringLiteral("/secret.txt"), outsideText },
        { "climbing out", shared + QStringLiteral("/notes/../../../elsewhere/secret.txt"), outsideText },
        { "a folder that only starts the same", shared + QStringLiteral("Old/file.txt"), outsideText },
        { "symbolic link out", shared + QStringLiteral("/escape/secret.txt"), outsideText },
        { "dangling link out", shared + QStringLiteral("/dangling"), outsideText },
        { "link from outside into the folder", outside + QStringLiteral("/way-in/todo.txt"), std::nullopt },
        { "keys inside", shared + QStringLiteral("/.env"),
            QStringLiteral("“.env” holds keys or passwords, so Tandrel never opens it.") },
        { "relative", QStringLiteral("Projects/notes/todo.txt"),
            QStringLiteral("Give the full path of the file, starting with “/” or “~/”, inside a folder you shared with Tandrel.") },
        { "NUL", shared + QStringLiteral("/a") + QChar(u'\0'), QStringLiteral("That path isn't valid.") },
        { "empty", QString(), QStringLiteral("That path isn't valid.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusalOf(c.path), c.refusal);
    }
}

TEST_F(FileAccessTest, resolveKeepsTheLibraryOutOfAWiderSharedFolder)
{
    // grantRefusal would refuse this folder, since it contains the home folder. resolve must still
    // keep Library closed by itself, apart from iCloud Drive.
    folders = { root };
    EXPECT_EQ(refusalOf(home + QStringLiteral("/Library/Prefs/app.plist")),
        QStringLiteral("Your Library folder holds app data and passwords, so Tandrel never opens it."));
    EXPECT_EQ(refusalOf(home + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs/a.txt")), std::nullopt);
    folders.clear();
    EXPECT_EQ(refusalOf(shared + QStringLiteral("/notes/todo.txt")), outsideText) << "asked again on every use";
}

TEST_F(FileAccessTest, opensOnlyWhatResolveFoundAndOnlyRegularFiles)
{
    const FileAccess files = access();
    const ReadableFile file = files.openForReading(files.resolve(shared + QStringLiteral("/notes/todo.txt")));
    ASSERT_TRUE(file.isFile());
    EXPECT_EQ(file.read(0, 1), "x");

    // Nothing writes to the pipe, so an ordinary blocking open for reading would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(shared + QStringLiteral("/pipe")).constData(), 0600), 0);
    EXPECT_EQ(files.openForReading(files.resolve(shared + QStringLiteral("/pipe"))).kind(), ReadableFile::Kind::special);
    EXPECT_EQ(files.openForReading(files.resolve(shared + QStringLiteral("/notes"))).kind(), ReadableFile::Kind::folder);
    const auto openRefusal = [&](const FileAccess::Resolved& resolved) -> std::optional<QString> {
        try {
            files.openForReading(resolved);
            return std::nullopt;
        } catch (const ActionError& error) {
            return error.message();
        }
    };

    // Between resolve and open, the folder on the path becomes a link to one outside that holds the same name.
    const FileAccess::Resolved resolved = files.resolve(shared + QStringLiteral("/notes/todo.txt"));
    ASSERT_TRUE(QDir(shared).rename(QStringLiteral("notes"), QStringLiteral("notes-real")));
    ASSERT_TRUE(QFile::link(outside, shared + QStringLiteral("/notes")));
    writeFile(outside + QStringLiteral("/todo.txt"));
    EXPECT_EQ(openRefusal(resolved), outsideText);
}
