/*
 * Checks that PrivateFile replaces a file as a whole with owner-only permissions, and that a file
 * it can't open or decode is moved aside before the read throws. Reads go through readGood, which
 * runs one read with a picky decoder and gathers the outcome. The log lines go to one global list
 * that readGood clears at its start, so a check on them must come before the next readGood call.
 */
#include "DeviceBridge/Files/PrivateFile.h"

#include "DeviceBridge/Model/JSONValue.h"
#include "support/SmallDisk.h"
#include "support/UnopenableFile.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tandrel;

namespace {

// Drops the file type bits, so that a regular file for its owner alone compares equal to 0600.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 0777;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// qInstallMessageHandler takes a plain function pointer, which can't capture a local list, so the
// messages are kept here.
QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); }

// Reads with a decoder that takes only "good"; what it was handed, or the error's text.
struct Reading {
    // Stays false when the read throws, because the assignment is never reached; error tells that
    // case from a missing file.
    bool existed = false;
    QByteArray handed;
    std::optional<std::string> error;
};

Reading readGood(const QString& path)
{
    Reading reading;
    logged.clear();
    const auto previous = qInstallMessageHandler(keepLog);
    try {
        reading.existed = PrivateFile::read(path, QStringLiteral("the test file"), [&](QByteArrayView content) {
            // Kept before the check, so that the test also sees content the decoder refuses.
            reading.handed = content.toByteArray();
            if (content != "good")
                throw DecodingError(QStringLiteral("not good"));
        });
    } catch (const PrivateFile::Error& error) {
        reading.error = error.what();
    }
    // The catch above ends a failed read, so the earlier handler is put back in that case too.
    qInstallMessageHandler(previous);
    return reading;
}

} // namespace

TEST(PrivateFileTest, ReplacesTheWholeFileOwnerOnly)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("store.json");
    writeFile(path, "an older and longer content");
    // Others may read the old file, so the 0600 below shows that a write also narrows the
    // permissions of a file already there.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

    PrivateFile::write(path, "good");
    EXPECT_EQ(contentOf(path), "good");
    EXPECT_EQ(modeOf(path), 0600u);

    const Reading reading = readGood(path);
    EXPECT_TRUE(reading.existed);
    EXPECT_FALSE(reading.error);
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_FALSE(readGood(folder.filePath("missing.json")).existed);
    EXPECT_THROW(PrivateFile::write(folder.filePath("no-folder/store.json"), "good"), PrivateFile::Error);
}

// An undecodable file and one that cannot even be opened go the same way: out of the way of the next
// write, private, replacing an older copy, named in one log line, and the read fails.
TEST(PrivateFileTest, AFileThatCannotBeReadIsSetAsideBeforeTheReadFails)
{
    for (const bool opens : { true, false }) {
        SCOPED_TRACE(opens ? "undecodable" : "cannot be opened");
        QTemporaryDir folder;
        const QString path = folder.filePath("store.json");
        const QString aside = PrivateFile::setAsidePath(path);
        EXPECT_EQ(aside, path + ".corrupt");
        writeFile(aside, "an older copy");
        writeFile(path, "damaged");

        Reading reading;
        {
            // Lives only in this block, so it is gone before the checks below open the moved file.
            std::optional<test::UnopenableFile> locked;
            if (!opens)
                locked.emplace(path);
            reading = readGood(path);
        }
        EXPECT_TRUE(reading.error);
        // A file that can't be opened never reaches the decoder, so nothing was handed over.
        EXPECT_EQ(reading.handed, opens ? QByteArray("damaged") : QByteArray());
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged[0].contains(path) && logged[0].contains(aside) && logged[0].contains("the test file"))
            << logged[0].toStdString();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(contentOf(aside), "damaged");
        EXPECT_EQ(modeOf(aside), 0600u);

        PrivateFile::write(path, "good");
        EXPECT_EQ(contentOf(aside), "damaged") << "the next write leaves it alone";
    }
}

// On a full disk the write throws with the system's reason, and the old file stays whole: the next
// read takes it as it was and sets nothing aside.
TEST(PrivateFileTest, AWriteThatFindsNoRoomKeepsTheOldFile)
{
    if (test::ranInOwnMountNamespace())
        return;
    test::SmallDisk disk(256 * 1024);
    ASSERT_TRUE(disk.isMounted());
    const QString path = disk.filePath("store.json");
    PrivateFile::write(path, "good");
    disk.fill();

    // Stays empty if the write doesn't throw, which then fails the comparison below.
    std::optional<QString> reason;
    try {
        PrivateFile::write(path, "better");
    } catch (const PrivateFile::Error& error) {
        reason = error.reason();
    }
    EXPECT_EQ(reason, QStringLiteral("No space left on device"));
    const Reading reading = readGood(path);
    EXPECT_FALSE(reading.error);
    EXPECT_EQ(reading.handed, "good");
    EXPECT_FALSE(QFile::exists(PrivateFile::setAsidePath(path)));
}
