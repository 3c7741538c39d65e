#include "Platform/DurableFile.h"

#include "support/PowerCut.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using namespace tandrel;

namespace {

void put(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The error a replace threw, or 0 when it did not throw.
int replaceError(const QString& path, const QByteArray& content)
{
    try {
        DurableFile::replace(path, content);
    } catch (const DurableFile::Error& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(error.reason())) << error.what();
        return error.errorNumber();
    }
    return 0;
}

int createError(const QString& path, const QByteArray& content)
{
    try {
        DurableFile::create(path, content);
    } catch (const DurableFile::Error& error) {
        return error.errorNumber();
    }
    return 0;
}

} // namespace

TEST(DurableFileTest, ReplacesTheWholeFileWithItsModeAndLeavesNothingBeside)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("store.json");
    put(path, "an older and longer content");
    ::chmod(QFile::encodeName(path).constData(), 0644);

    DurableFile::replace(path, "new");
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(createError(path, "taken"), EEXIST);
    DurableFile::replace(path, "", 0644);
    EXPECT_EQ(contentOf(path), "");
    EXPECT_EQ(modeOf(path), 0644u) << "the mode asked for, whatever the umask";
    EXPECT_EQ(entries(folder.path()), QStringList { "store.json" });

    EXPECT_EQ(replaceError(folder.filePath("no-folder/store.json"), "x"), ENOENT);
}

// A write the disk has no room for, wholly or in part, or a rename that cannot happen, throws and
// leaves the old file as it was, with no temporary file left to take the space.
TEST(DurableFileTest, AFailedReplaceKeepsTheOldFile)
{
    if (test::ranInOwnMountNamespace())
        return;
    const struct {
        const char* name;
        qint64 spare;
        qsizetype size;
        bool folderInTheWay;
        int error;
    } cases[] = {
        { "full disk, a few bytes", 0, 16, false, ENOSPC },
        { "full disk", 0, 64 * 1024, false, ENOSPC },
        { "room for a part", 8192, 64 * 1024, false, ENOSPC },
        { "a folder at the name", -1, 16, true, EISDIR },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        test::SmallDisk disk(256 * 1024);
        ASSERT_TRUE(disk.isMounted());
        const QString path = disk.filePath("store.json");
        if (row.folderInTheWay)
            ASSERT_TRUE(QDir().mkpath(path));
        else
            put(path, "the old store");
        if (row.spare >= 0)
            disk.fill(row.spare);
        const QStringList before = entries(disk.path());

        EXPECT_EQ(replaceError(path, QByteArray(row.size, 'n')), row.error);
        EXPECT_EQ(entries(disk.path()), before);
        if (!row.folderInTheWay)
            EXPECT_EQ(contentOf(path), "the old store");

        disk.free();
        if (!row.folderInTheWay) {
            DurableFile::replace(path, "the new store");
            EXPECT_EQ(contentOf(path), "the new store") << "with room again, the next write goes through";
        }
    }
}

// A flush the disk fails (which a tmpfs never does) fails the replace: before the rename the old
// file stays; after it the new one is in place, but nothing reports it kept.
TEST(DurableFileTest, AFailedFlushFailsTheReplace)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("store.json");
    put(path, "old");
    test::PowerCut::failNextSync(EIO);
    EXPECT_EQ(replaceError(path, "new"), EIO);
    EXPECT_EQ(contentOf(path), "old");
    EXPECT_EQ(entries(folder.path()), QStringList { "store.json" });
}

// What a replace or a new folder answers outlasts a power cut: the data and each name made.
TEST(DurableFileTest, WhatItDidOutlastsAPowerCut)
{
    QTemporaryDir folder;
    const test::PowerCut cut;
    const QString made = folder.filePath("a/b");
    DurableFile::makeFolder(made);
    DurableFile::replace(made + "/store.json", "new");
    DurableFile::create(made + "/photo.jpg", "new");
    for (const char* name : { "store.json", "photo.jpg" })
        EXPECT_EQ(cut.lostOf(made + "/" + name).join(u", ").toStdString(), "") << name;
}

TEST(DurableFileTest, MakesAFolderWithItsParents)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("a/b/c");
    DurableFile::makeFolder(path);
    EXPECT_TRUE(QFileInfo(path).isDir());
    DurableFile::makeFolder(path);
    put(folder.filePath("file"), "x");
    EXPECT_THROW(DurableFile::makeFolder(folder.filePath("file/d")), DurableFile::Error);
}
