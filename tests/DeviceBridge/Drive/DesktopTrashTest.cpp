/*
 * Checks that DesktopTrash moves files and folders into a trash folder and writes an info record
 * for each. Items land under files/, and a record of the same name plus ".trashinfo" under info/
 * keeps the path they came from. The tests work in temporary folders, apart from the one that
 * changes XDG_DATA_HOME to see where the home trash lies.
 */
#include "DeviceBridge/Drive/DesktopTrash.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using test::contents;
using test::makeFile;

TEST(DesktopTrashTest, MovesItemsInAndRecordsWhereTheyCameFrom)
{
    QTemporaryDir drive;
    QTemporaryDir data;
    const DesktopTrash trash(data.filePath(QStringLiteral("Trash")));
    makeFile(drive.filePath(QStringLiteral("My Notes/a b.txt")), "first");
    makeFile(drive.filePath(QStringLiteral("Other/a b.txt")), "second");

    const QString first = trash.moveToTrash(drive.filePath(QStringLiteral("My Notes/a b.txt")));
    // Both files are called "a b.txt", so the second gets a number before its extension, "a b
    // 2.txt", and the first stays as it is.
    const QString second = trash.moveToTrash(drive.filePath(QStringLiteral("Other/a b.txt")));
    EXPECT_EQ(first, trash.folder() + QStringLiteral("/files/a b.txt"));
    EXPECT_EQ(second, trash.folder() + QStringLiteral("/files/a b 2.txt"));
    EXPECT_EQ(contents(first), "first");
    EXPECT_EQ(contents(second), "second");
    EXPECT_FALSE(QFileInfo::exists(drive.filePath(QStringLiteral("My Notes/a b.txt"))));

    const QString info = QString::fromUtf8(contents(trash.folder() + QStringLiteral("/info/a b.txt.trashinfo")));
    // Slashes are left as they are while other special characters are encoded: "My Notes/a b.txt"
    // ends up as "My%20Notes/a%20b.txt".
    const QString original = QString::fromUtf8(QUrl::toPercentEncoding(drive.filePath(QStringLiteral("My Notes/a b.txt")), "/"));
    EXPECT_TRUE(info.startsWith(QStringLiteral("[Trash Info]\nPath=") + original + QStringLiteral("\nDeletionDate="))) << info.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$")).match(info).hasMatch());
    // The record follows the item's new name in the trash, which is what ties the two together.
    EXPECT_TRUE(QFileInfo::exists(trash.folder() + QStringLiteral("/info/a b 2.txt.trashinfo")));

    makeFile(drive.filePath(QStringLiteral("Folder/inner.txt")), "inner");
    EXPECT_EQ(contents(trash.moveToTrash(drive.filePath(QStringLiteral("Folder"))) + QStringLiteral("/inner.txt")), "inner");
}

TEST(DesktopTrashTest, LivesInTheDataFolder)
{
    // A null value means the variable was unset, an empty one that it was set to nothing; the end
    // of the test relies on that difference.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(DesktopTrash::homeTrash(), QStringLiteral("/data/home/Trash"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DesktopTrash::homeTrash(), QDir::homePath() + QStringLiteral("/.local/share/Trash"));
    if (!saved.isNull())
        qputenv("XDG_DATA_HOME", saved);
}

// The info file's name is the item's and ".trashinfo": a name of up to 255 bytes must still fit.
TEST(DesktopTrashTest, TrashesItemsWithTheLongestNames)
{
    QTemporaryDir drive;
    QTemporaryDir data;
    const DesktopTrash trash(data.filePath(QStringLiteral("Trash")));
    // 125 times a two-byte "é" is 250 bytes, and ".txt" makes 254. Adding ".trashinfo" would give
    // 264, over the 255 allowed, so the name in the trash has to be shortened.
    const QString name = QString(249, u'é').left(125) + QStringLiteral(".txt"); // 254 bytes
    for (const char* folder : { "One", "Two" })
        makeFile(drive.filePath(QString::fromUtf8(folder) + u'/' + name), folder);

    const QString first = trash.moveToTrash(drive.filePath(QStringLiteral("One/") + name));
    const QString second = trash.moveToTrash(drive.filePath(QStringLiteral("Two/") + name));
    EXPECT_EQ(contents(first), "One");
    EXPECT_EQ(contents(second), "Two");
    // Shortening the same name twice must not let one item take the other's place.
    EXPECT_NE(first, second);
    for (const QString& inTrash : { first, second }) {
        const QString shortened = QFileInfo(inTrash).fileName();
        EXPECT_TRUE(shortened.endsWith(QStringLiteral(".txt"))) << shortened.toStdString();
        const QByteArray info = contents(trash.folder() + QStringLiteral("/info/") + shortened + QStringLiteral(".trashinfo"));
        // The record holds the full name from before the shortening, so nothing of it is lost.
        EXPECT_TRUE(info.contains(QUrl::toPercentEncoding(QFileInfo(inTrash == first ? drive.filePath("One") : drive.filePath("Two")).absoluteFilePath() + u'/' + name, "/")))
            << info.constData();
    }
}

} // namespace
} // namespace tandrel
