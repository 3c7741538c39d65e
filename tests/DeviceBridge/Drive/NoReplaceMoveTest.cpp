/*
 * Exercises moving files and folders without ever replacing what is at the destination, on real
 * temporary folders. One parameterised test runs the same single-file scenario through three move
 * functions; the folder tests then cover nested content, links, modes, occupied destinations, a
 * second file system and originals that refuse to go. Refusals are read as errno values through
 * failure(), while the two removal tests catch the exception themselves because they compare its
 * message. Two of the tests depend on the machine: one needs a second writable file system, the
 * other the right to mark a file immutable, and both stop at an assertion without it.
 */
#include "DeviceBridge/Drive/NoReplaceMove.h"

#include "DeviceBridge/Files/FileSystemError.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandrel {
namespace {

using test::contents;
using test::makeFile;

// Turns a thrown FileSystemError into its errno, and a normal return into 0. Comparing with EEXIST
// therefore fails both when the move went through and when it was refused for another reason.
// Exceptions of other types pass through and fail the test.
int failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const FileSystemError& error) {
        return error.errorNumber();
    }
    return 0;
}

using MoveFunction = void (*)(const QString&, const QString&);

struct Way {
    const char* name;
    // The exact pointer type matters: byCopy is also called with FolderItem arguments below, and
    // this signature picks the overload that takes two strings.
    MoveFunction move;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Way.
// Without it a failing case would be described by the raw bytes of two pointers.
void PrintTo(const Way& way, std::ostream* out)
{
    *out << way.name;
}

class NoReplaceMoveTest : public testing::TestWithParam<Way> {
protected:
    // googletest builds a new fixture for each test, so the three ways never see one another's
    // files.
    QTemporaryDir folder;
    QString at(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
};

TEST_P(NoReplaceMoveTest, MovesAFileAndNeverOverwrites)
{
    makeFile(at("a.txt"), "a");
    makeFile(at("b.txt"), "b");
    EXPECT_EQ(failure([&] { GetParam().move(at("a.txt"), at("b.txt")); }), EEXIST);
    EXPECT_EQ(contents(at("a.txt")), "a");
    EXPECT_EQ(contents(at("b.txt")), "b");

    // Called outside failure(), so an exception fails the test. It reuses the a.txt that was just
    // refused, which shows that a refusal leaves the source movable.
    GetParam().move(at("a.txt"), at("c.txt"));
    EXPECT_EQ(contents(at("c.txt")), "a");
    EXPECT_FALSE(QFileInfo::exists(at("a.txt")));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, NoReplaceMoveTest,
    testing::Values(Way { "rename", &NoReplaceMove::move }, Way { "link", &NoReplaceMove::byLink }, Way { "copy", &NoReplaceMove::byCopy }),
    [](const testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

TEST(NoReplaceMoveFolderTest, CopiesAWholeFolderAndRemovesTheOriginal)
{
    QTemporaryDir folder;
    makeFile(folder.filePath(QStringLiteral("Docs/Old/a.txt")), "a");
    makeFile(folder.filePath(QStringLiteral("Docs/b.txt")), "b");
    // The target is relative to the link's own folder. After the move the same text leads to
    // Moved/Old/a.txt, whereas an absolute target would still point into the removed Docs.
    ASSERT_TRUE(QFile::link(QStringLiteral("Old/a.txt"), folder.filePath(QStringLiteral("Docs/link"))));
    ::chmod(QFile::encodeName(folder.filePath(QStringLiteral("Docs/b.txt"))).constData(), 0600);

    NoReplaceMove::byCopy(folder.filePath(QStringLiteral("Docs")), folder.filePath(QStringLiteral("Moved")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Docs"))));
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("Moved/Old/a.txt"))), "a");
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("Moved/link"))), "a");
    // Reading through the link would also succeed if it had been copied as a plain file; this
    // check tells the two apart.
    EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("Moved/link"))).symLinkTarget(), folder.filePath(QStringLiteral("Moved/Old/a.txt")));
    // Qt keeps one hex digit each for owner, user, group and other. The mask 0x0777 drops the
    // owner digit, so mode 0600 compares as 0x0600, which is ReadUser | WriteUser.
    EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("Moved/b.txt"))).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
}

TEST(NoReplaceMoveFolderTest, LeavesBothFoldersAloneWhenTheDestinationExists)
{
    QTemporaryDir folder;
    makeFile(folder.filePath(QStringLiteral("Docs/a.txt")), "a");
    makeFile(folder.filePath(QStringLiteral("Taken/t.txt")), "t");
    EXPECT_EQ(failure([&] { NoReplaceMove::byCopy(folder.filePath(QStringLiteral("Docs")), folder.filePath(QStringLiteral("Taken"))); }), EEXIST);
    EXPECT_EQ(failure([&] { NoReplaceMove::move(folder.filePath(QStringLiteral("Docs")), folder.filePath(QStringLiteral("Taken"))); }), EEXIST);
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("Docs/a.txt"))), "a");
    // A listing with just t.txt shows that nothing from Docs was merged into the occupied folder.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("Taken"))).entryList(QDir::Files), QStringList { QStringLiteral("t.txt") });
}

std::optional<dev_t> fileSystemOf(const QString& path)
{
    struct stat status {};
    // The encoded name is a temporary that lives until the end of this full expression, long
    // enough for the call.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status.st_dev;
}

// Where a second file system may be: /dev/shm is a memory file system on most machines; the
// others are where a machine without one may still have another.
QStringList placesForAnotherFileSystem()
{
    QStringList places { QStringLiteral("/dev/shm"), qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/run/shm"),
                         QStringLiteral("/var/tmp"), QDir::homePath(), QDir::currentPath() };
    // An unset XDG_RUNTIME_DIR yields a null string, which would otherwise turn the template into
    // /drive-move-XXXXXX in the root folder.
    places.removeAll(QString());
    return places;
}

std::unique_ptr<QTemporaryDir> folderOnAnotherFileSystem(const QString& here)
{
    const std::optional<dev_t> hereSystem = fileSystemOf(here);
    for (const QString& place : placesForAnotherFileSystem()) {
        // A rejected candidate is deleted from disk when its pointer goes out of scope at the end
        // of the round.
        auto folder = std::make_unique<QTemporaryDir>(place + QStringLiteral("/drive-move-XXXXXX"));
        // isValid() is false where the place is missing or not writable. An unknown device for the
        // starting folder must not count as different, hence the check on hereSystem.
        if (folder->isValid() && hereSystem && fileSystemOf(folder->path()) != hereSystem)
            return folder;
    }
    return nullptr;
}

TEST(NoReplaceMoveFolderTest, CopiesAcrossFileSystems)
{
    QTemporaryDir here;
    ASSERT_TRUE(here.isValid());
    const std::unique_ptr<QTemporaryDir> other = folderOnAnotherFileSystem(here.path());
    // Has to stop the test here, since the pointer is dereferenced next.
    ASSERT_NE(other, nullptr) << "This machine has no writable file system other than the one of " << here.path().toStdString()
                              << " (looked in " << placesForAnotherFileSystem().join(QStringLiteral(", ")).toStdString()
                              << "), so a move across file systems can't be tested. Most machines have a memory file system at /dev/shm.";
    QTemporaryDir& there = *other;
    makeFile(here.filePath(QStringLiteral("Docs/a.txt")), "a");
    makeFile(there.filePath(QStringLiteral("Taken/t.txt")), "t");

    EXPECT_EQ(failure([&] { NoReplaceMove::move(here.filePath(QStringLiteral("Docs")), there.filePath(QStringLiteral("Taken"))); }), EEXIST);
    EXPECT_EQ(contents(here.filePath(QStringLiteral("Docs/a.txt"))), "a");

    // Neither a rename nor a hard link can cross file systems, so this succeeds only if the
    // content is copied.
    NoReplaceMove::move(here.filePath(QStringLiteral("Docs")), there.filePath(QStringLiteral("Docs")));
    EXPECT_EQ(contents(there.filePath(QStringLiteral("Docs/a.txt"))), "a");
    EXPECT_FALSE(QFileInfo::exists(here.filePath(QStringLiteral("Docs"))));
}

// The original of a copied item can't go (a read-only mount, say): the copy goes, and the failure
// says nothing changed.
TEST(NoReplaceMoveFolderTest, TakesTheCopyBackWhenTheOriginalCannotBeRemoved)
{
    QTemporaryDir folder;
    makeFile(folder.filePath(QStringLiteral("Docs/Old/a.txt")), "a");
    makeFile(folder.filePath(QStringLiteral("Docs/b.txt")), "b");
    int removals = 0;
    // Stands in for the real removal and fails with EROFS, so no read-only mount is needed. The
    // count shows that byCopy gives up after the first refusal.
    const NoReplaceMove::Remover stuck = [&removals](const FolderItem& item) {
        ++removals;
        throw FileSystemError(QStringLiteral("Couldn't remove"), item.path, EROFS);
    };
    QString message;
    try {
        NoReplaceMove::byCopy(FolderItem::at(folder.filePath(QStringLiteral("Docs"))), FolderItem::at(folder.filePath(QStringLiteral("Moved"))), stuck);
    } catch (const FileSystemError& error) {
        message = QString::fromUtf8(error.what());
    }
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(message, QStringLiteral("Couldn't remove “Docs”: Read-only file system. Nothing was moved."));
    // Hidden entries are listed too, so a leftover under a dotted name would show up.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "Docs" });
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("Docs/Old/a.txt"))), "a");
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("Docs/b.txt"))), "b");
}

// Makes a file that no one, root included, can remove until the mark is taken off again.
class Unremovable {
public:
    explicit Unremovable(const QString& path) : m_path(path) { m_marked = mark(FS_IMMUTABLE_FL); }
    // Clears the mark so that the file can be deleted again; a mark that was never set is left
    // alone.
    ~Unremovable()
    {
        if (m_marked)
            mark(0);
    }
    bool marked() const { return m_marked; }

private:
    bool mark(int flags) const
    {
        // Read-only access is enough for the ioctl, and it is needed for unmarking: an immutable
        // file can't be opened for writing.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return done;
    }

    QString m_path;
    bool m_marked = false;
};

// Past the checks, a file inside refuses to go: the failure is reported, the copy stays whole, and
// no hidden remnant is left beside the original.
TEST(NoReplaceMoveFolderTest, ADeletionThatFailsPastItsChecksIsReportedAndLeavesNothingHidden)
{
    QTemporaryDir folder;
    makeFile(folder.filePath(QStringLiteral("Docs/a.txt")), "a");
    makeFile(folder.filePath(QStringLiteral("Docs/b.txt")), "b");
    // Declared after folder and so destroyed before it: the mark is gone by the time the temporary
    // folder deletes its content.
    const Unremovable stuck(folder.filePath(QStringLiteral("Docs/a.txt")));
    ASSERT_TRUE(stuck.marked()) << "The file system of " << folder.path().toStdString()
                                << " can't mark a file unremovable (it takes root and a file system such as ext4).";

    QString message;
    try {
        // No remover is passed, so the actual deletion runs into the immutable file, and the
        // system answers with EPERM.
        NoReplaceMove::byCopy(FolderItem::at(folder.filePath(QStringLiteral("Docs"))), FolderItem::at(folder.filePath(QStringLiteral("Moved"))));
    } catch (const NoReplaceMove::PartlyRemoved& error) {
        message = QString::fromUtf8(error.what());
    }
    EXPECT_EQ(message,
        QStringLiteral("Couldn't remove “Docs”: Operation not permitted. It is whole at its new place; what couldn't be removed is still at the old one."));
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), (QStringList { "Docs", "Moved" }));
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("Moved/a.txt"))), "a");
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("Moved/b.txt"))), "b");
    // Only the marked file is checked at the old place; whether b.txt is still there is left open.
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("Docs/a.txt"))), "a");
}

} // namespace
} // namespace tandrel
