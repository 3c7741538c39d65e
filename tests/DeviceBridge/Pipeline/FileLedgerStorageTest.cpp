/*
 * Checks that FileLedgerStorage keeps answers and running marks in two JSON files, readable and
 * writable by the owner alone. A missing or empty file loads as the empty state, while one that
 * cannot be decoded is first copied aside and then makes the load throw. Each test works in its
 * own temporary folder, so no state passes between them.
 */
#include "DeviceBridge/Pipeline/FileLedgerStorage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

constexpr auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Qt can also report separate bits for the current user, which would upset an exact comparison
// with privateMode.
QFileDevice::Permissions modeOf(const QString& path)
{
    // Only the bits QFile reports for owner, group and others.
    return QFile::permissions(path) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                       | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// Returns void because ASSERT_TRUE requires it; a failure ends this helper but not the calling
// test. The file is closed on return, so the content can be read at once.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

TEST(FileLedgerStorageTest, MarksFileSitsBesideTheAnswers)
{
    // The word goes before the last extension only, so ledger.v2.dat keeps its v2. A name without
    // an extension gets .json.
    EXPECT_EQ(FileLedgerStorage::marksPath("/a/job-ledger.json"), "/a/job-ledger.running.json");
    EXPECT_EQ(FileLedgerStorage::marksPath("/a/ledger"), "/a/ledger.running.json");
    EXPECT_EQ(FileLedgerStorage::marksPath("/a/ledger.v2.dat"), "/a/ledger.v2.running.dat");
}

TEST(FileLedgerStorageTest, RoundTripInPrivateFiles)
{
    QTemporaryDir folder;
    FileLedgerStorage storage(folder.filePath("job-ledger.json"));
    EXPECT_TRUE(storage.load().isEmpty()) << "no file is the empty state";
    EXPECT_TRUE(storage.loadMarks().isEmpty());

    const LedgerStorage::Entries entries {
        { "a", { JobResult::success("a", JSONValue::object({ { "n", 1.5 } })), 10 } },
        { "b", { JobResult::failure("b", "Nope.", ErrorCode::denied), 20 } },
    };
    // One mark with a stage and one without, as the two are written differently.
    const LedgerStorage::Marks marks {
        { "c", { 1, 2, QStringLiteral("waiting_for_tap") } },
        { "d", { 3, 4, std::nullopt } },
    };
    storage.save(entries);
    storage.saveMarks(marks);
    EXPECT_EQ(storage.load(), entries);
    EXPECT_EQ(storage.loadMarks(), marks);
    EXPECT_EQ(modeOf(storage.path()), privateMode);
    EXPECT_EQ(modeOf(storage.marksPath()), privateMode);

    // A mark without a stage leaves the key out.
    QFile file(storage.marksPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    const JSONValue written = JSONValue::parse(QByteArrayView(content));
    EXPECT_EQ(written.find("d")->find("stage"), nullptr);
    // Compares the whole object, so a renamed or additional key in the stored format fails here.
    EXPECT_EQ(*written.find("c"), JSONValue::object({ { "startedAt", 1 }, { "expiresAt", 2 }, { "stage", "waiting_for_tap" } }));
}

TEST(FileLedgerStorageTest, AWrittenFileThatWasSharedBecomesPrivate)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("job-ledger.json");
    writeFile(path, "{}");
    // Opened up on purpose: saving must reset the mode of a file that already exists, not just set
    // it on a new one.
    QFile::setPermissions(path, privateMode | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    FileLedgerStorage(path).save({});
    EXPECT_EQ(modeOf(path), privateMode);
}

// Kept outside the test because a Qt message handler is a plain function pointer and cannot
// capture anything.
QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); }

TEST(FileLedgerStorageTest, UndecodableFileIsSetAsideBeforeTheCallFails)
{
    QTemporaryDir folder;
    FileLedgerStorage storage(folder.filePath("job-ledger.json"));
    const QString aside = FileLedgerStorage::setAsidePath(storage.path());
    EXPECT_EQ(aside, folder.filePath("job-ledger.json.corrupt"));
    // Planted so that the test can show an earlier copy does not block a new one.
    writeFile(aside, "an older copy");

    // Valid JSON with text where the expiry number belongs, so it is the decoding that fails and
    // not the parsing.
    const QByteArray damaged = "{\"j1\":{\"result\":{\"jobId\":\"j1\",\"ok\":true},\"expiresAt\":\"soon\"}}";
    writeFile(storage.path(), damaged);
    logged.clear();
    const auto previous = qInstallMessageHandler(keepLog);
    EXPECT_ANY_THROW(storage.load());
    // Put back before the first ASSERT, which could leave the test early with the handler still
    // installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 1) << "one line, naming both files";
    EXPECT_TRUE(logged[0].contains(storage.path()) && logged[0].contains(aside));
    QFile copy(aside);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged) << "overwritten with the file that failed";
    EXPECT_EQ(modeOf(aside), privateMode);

    // An array parses but is not the object expected. The marks file gets a set-aside copy of its
    // own.
    writeFile(storage.marksPath(), "[1,2]");
    EXPECT_ANY_THROW(storage.loadMarks());
    EXPECT_TRUE(QFile::exists(FileLedgerStorage::setAsidePath(storage.marksPath())));
}

TEST(FileLedgerStorageTest, EmptyFileIsEmptyWithoutSettingAside)
{
    QTemporaryDir folder;
    FileLedgerStorage storage(folder.filePath("job-ledger.json"));
    // Zero bytes hold nothing worth keeping, so this neither throws nor leaves a copy.
    writeFile(storage.path(), "");
    EXPECT_TRUE(storage.load().isEmpty());
    EXPECT_FALSE(QFile::exists(FileLedgerStorage::setAsidePath(storage.path())));
}

TEST(FileLedgerStorageTest, WriteIntoAMissingFolderFails)
{
    QTemporaryDir folder;
    // The folder is never created, and saving must throw instead of creating it, even with no
    // entries to write.
    FileLedgerStorage storage(folder.filePath("gone/job-ledger.json"));
    EXPECT_ANY_THROW(storage.save({}));
}

} // namespace
} // namespace tandrel
