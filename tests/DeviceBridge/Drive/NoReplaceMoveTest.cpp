#include "DeviceBridge/Drive/NoReplaceMove.h"

#include "TestFiles.h"

#include "DeviceBridge/Drive/FileSystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>

namespace tandrel {
namespace {

using test::contents;
using test::makeFile;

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
    MoveFunction move;
};

void PrintTo(const Way& way, std::ostream* out)
{
    *out << way.name;
}

class NoReplaceMoveTest : public testing::TestWithParam<Way> {
protected:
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
    ASSERT_TRUE(QFile::link(QStringLiteral("Old/a.txt"), folder.filePath(QStringLiteral("Docs/link"))));
    ::chmod(QFile::encodeName(folder.filePath(QStringLiteral("Docs/b.txt"))).constData(), 0600);

    NoReplaceMove::byCopy(folder.filePath(QStringLiteral("Docs")), folder.filePath(QStringLiteral("Moved")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Docs"))));
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("Moved/Old/a.txt"))), "a");
    EXPECT_EQ(contents(folder.filePath(QStringLiteral("Moved/link"))), "a");
    EXPECT_EQ(QFileInfo(folder.filePath(QStringLiteral("Moved/link"))).symLinkTarget(), folder.filePath(QStringLiteral("Moved/Old/a.txt")));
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
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("Taken"))).entryList(QDir::Files), QStringList { QStringLiteral("t.txt") });
}

TEST(NoReplaceMoveFolderTest, CopiesAcrossFileSystems)
{
    QTemporaryDir here;
    QTemporaryDir there(QStringLiteral("/dev/shm/drive-move-XXXXXX"));
    struct stat a {}, b {};
    if (!there.isValid() || ::stat(QFile::encodeName(here.path()).constData(), &a) != 0
        || ::stat(QFile::encodeName(there.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "needs a second file system at /dev/shm";
    makeFile(here.filePath(QStringLiteral("Docs/a.txt")), "a");
    makeFile(there.filePath(QStringLiteral("Taken/t.txt")), "t");

    EXPECT_EQ(failure([&] { NoReplaceMove::move(here.filePath(QStringLiteral("Docs")), there.filePath(QStringLiteral("Taken"))); }), EEXIST);
    EXPECT_EQ(contents(here.filePath(QStringLiteral("Docs/a.txt"))), "a");

    NoReplaceMove::move(here.filePath(QStringLiteral("Docs")), there.filePath(QStringLiteral("Docs")));
    EXPECT_EQ(contents(there.filePath(QStringLiteral("Docs/a.txt"))), "a");
    EXPECT_FALSE(QFileInfo::exists(here.filePath(QStringLiteral("Docs"))));
}

} // namespace
} // namespace tandrel
