/*
 * Checks that RootFolder opens and describes what lies below its root, and answers links and steps
 * out with an Escape. Each test runs once with the kernel lookup and once with the walk lookup, so
 * both must behave alike. SetUp builds a new tree for every run, and folder() opens it with the
 * lookup under test.
 */
#include "DeviceBridge/Files/RootFolder.h"

#include "DeviceBridge/Files/FileSystemError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>

namespace tandrel {
namespace {

struct Lookup {
    const char* name;
    RootFolder::Lookup lookup;
};

// googletest finds this through the argument's namespace and prints the name in failure messages
// instead of the raw bytes.
void PrintTo(const Lookup& lookup, std::ostream* out)
{
    *out << lookup.name;
}

class RootFolderTest : public testing::TestWithParam<Lookup> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("Docs/Old"))));
        QFile file(root.filePath(QStringLiteral("Docs/a.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a");
        file.close();
        // Away leads out of the root, while Near and Docs/link.txt stay below it; the tests expect
        // all three to be refused.
        ASSERT_TRUE(QFile::link(outside.path(), root.filePath(QStringLiteral("Away"))));
        ASSERT_TRUE(QFile::link(QStringLiteral("Docs"), root.filePath(QStringLiteral("Near"))));
        ASSERT_TRUE(QFile::link(QStringLiteral("a.txt"), root.filePath(QStringLiteral("Docs/link.txt"))));
    }

    RootFolder folder() const { return RootFolder(QDir(root.path()).canonicalPath(), GetParam().lookup); }

    QTemporaryDir root;
    QTemporaryDir outside;
};

TEST_P(RootFolderTest, OpensWhatIsBelowIt)
{
    const RootFolder top = folder();
    EXPECT_TRUE(top.open(QString(), O_RDONLY | O_DIRECTORY));
    EXPECT_TRUE(top.open(QStringLiteral("Docs/a.txt"), O_RDONLY));
    EXPECT_TRUE(top.open(QStringLiteral("Docs/Old"), O_PATH | O_DIRECTORY));
    EXPECT_TRUE(top.stat(QStringLiteral("Docs/Old")));

    // A missing file is no exception for open: the handle is empty and errno holds the reason, so
    // errno is checked before another call can change it. item throws instead.
    const FileHandle missing = top.open(QStringLiteral("Docs/none.txt"), O_RDONLY);
    EXPECT_FALSE(missing);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(top.stat(QStringLiteral("none/a.txt")));

    const FolderItem item = top.item(QStringLiteral("Docs/a.txt"));
    EXPECT_EQ(item.name, "a.txt");
    EXPECT_EQ(item.path, top.path() + QStringLiteral("/Docs/a.txt"));
    EXPECT_THROW(top.item(QStringLiteral("none/a.txt")), FileSystemError);
}

// Every path given is one whose links were already resolved: a link met now is a path that changed.
TEST_P(RootFolderTest, RefusesEveryLinkAndEveryStepOut)
{
    const RootFolder top = folder();
    // O_PATH has its own row for the file link because, together with O_NOFOLLOW, the system would
    // hand out the link itself instead of failing.
    const struct {
        const char* path;
        int flags;
    } cases[] = {
        { "Away", O_RDONLY | O_DIRECTORY },
        { "Away/new.txt", O_WRONLY | O_CREAT | O_EXCL },
        { "Near/a.txt", O_RDONLY },
        { "Docs/link.txt", O_RDONLY },
        { "Docs/link.txt", O_PATH },
        { "Docs/../Away", O_RDONLY },
        { "..", O_PATH | O_DIRECTORY },
    };
    for (const auto& row : cases)
        EXPECT_THROW(top.open(QString::fromUtf8(row.path), row.flags, 0600), RootFolder::Escape) << row.path;
    EXPECT_THROW(top.stat(QStringLiteral("Away")), RootFolder::Escape);
    EXPECT_THROW(top.stat(QStringLiteral("Near/a.txt")), RootFolder::Escape);
    EXPECT_THROW(top.item(QStringLiteral("Away/a.txt")), RootFolder::Escape);
    // One case above asks to create Away/new.txt, so the empty folder shows that it was refused
    // before anything was made outside.
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryLookup, RootFolderTest,
    testing::Values(Lookup { "kernel", RootFolder::Lookup::kernel }, Lookup { "walk", RootFolder::Lookup::walk }),
    [](const testing::TestParamInfo<Lookup>& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandrel
