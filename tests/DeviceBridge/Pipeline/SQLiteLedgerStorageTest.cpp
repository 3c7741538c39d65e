/*
 * Checks the ledger storage kept in an SQLite database: what it stores and reads back, who may
 * read its files, how it takes over an older JSON ledger, and what it does with a database it
 * cannot use. Each test works in its own temporary folder and often opens a second storage on the
 * same path, so that it reads what was written to disk and not what the first object remembers.
 * Tests that look at log lines collect them through a process-wide Qt handler, which the fixture
 * removes afterwards.
 */
#include "DeviceBridge/Pipeline/SQLiteLedgerStorage.h"

#include "DeviceBridge/Files/SQLiteDatabase.h"
#include "DeviceBridge/Pipeline/FileLedgerStorage.h"
#include "DeviceBridge/Pipeline/JobLedger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

constexpr auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// QFile::permissions() also reports what the current user may do, in flags of their own. Masking
// those off leaves owner, group and others, so the result can be compared with privateMode
// directly.
QFileDevice::Permissions modeOf(const QString& path)
{
    return QFile::permissions(path) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                       | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // ASSERT leaves only this helper, not the test that called it, and it compiles only in a
    // function returning void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); }

class SQLiteLedgerStorageTest : public testing::Test {
protected:
    QTemporaryDir folder;
    // Declared after folder, which must exist first. The name has to match the one inFolder()
    // chooses, since tests open the same database both ways.
    QString path = folder.filePath("job-ledger.sqlite");

    // Runs even when an ASSERT ends a test early, so the collecting handler does not stay in place
    // for the next test.
    void TearDown() override { qInstallMessageHandler(nullptr); }
    void keepingLog()
    {
        logged.clear();
        qInstallMessageHandler(keepLog);
    }
};

TEST_F(SQLiteLedgerStorageTest, RoundTripInOnePrivateDatabaseWithAWriteAheadLog)
{
    SQLiteLedgerStorage storage(path);
    EXPECT_EQ(storage.cannotWrite(), std::nullopt);
    EXPECT_TRUE(storage.load().isEmpty());
    EXPECT_TRUE(storage.loadMarks().isEmpty());

    const LedgerStorage::Entries entries {
        { "a", { JobResult::success("a", JSONValue::object({ { "n", 1.5 }, { "text", "ünïcode ✓" } })), 10 } },
        { "b", { JobResult::failure("b", "Nope.", ErrorCode::denied), 20 } },
    };
    const LedgerStorage::Marks marks {
        { "c", { 1, 2, QStringLiteral("waiting_for_tap") } },
        { "d", { 3, 4, std::nullopt } },
    };
    storage.save(entries);
    storage.saveMarks(marks);
    // A new storage on the same path must get the entries from the database itself.
    EXPECT_EQ(SQLiteLedgerStorage(path).load(), entries);
    EXPECT_EQ(SQLiteLedgerStorage(path).loadMarks(), marks);
    EXPECT_EQ(storage.answer("b"), entries.value("b"));
    EXPECT_EQ(storage.answer("c"), std::nullopt);
    EXPECT_EQ(storage.answerCount(), 2);

    // Returns the answer that stands for the job, which is the stored one when there already is
    // one; the second call therefore gets "done" and not "again".
    EXPECT_EQ(storage.recordAnswer("c", { JobResult::success("c", "done"), 30 }), JobResult::success("c", "done"));
    EXPECT_EQ(storage.recordAnswer("c", { JobResult::success("c", "again"), 30 }), JobResult::success("c", "done"))
        << "the first answer stays";
    EXPECT_FALSE(storage.loadMarks().contains("c")) << "its mark goes with it";
    storage.putMark("e", { 5, 40, QStringLiteral("running") });
    // Counts from 1 and looks at answers only: their expiries are 30, 20 and 10, so the first is
    // 30 although the mark of "e" runs to 40, the third is 10, and a fourth does not exist.
    EXPECT_EQ(storage.nthLatestExpiry(1), 30);
    EXPECT_EQ(storage.nthLatestExpiry(3), 10);
    EXPECT_EQ(storage.nthLatestExpiry(4), std::nullopt);
    // Removes what expired before 20. Answer "a" at 10 and mark "d" at 4 go, while answer "b" at
    // exactly 20 stays, as do "c" at 30 and mark "e" at 40.
    storage.prune(20);
    EXPECT_EQ(storage.load().keys().size(), 2);
    EXPECT_FALSE(storage.answer("a"));
    EXPECT_EQ(storage.loadMarks(), (LedgerStorage::Marks { { "e", { 5, 40, QStringLiteral("running") } } }));

    // SQLite keeps the two side files while a connection is open, so this check relies on storage
    // still being alive. They hold ledger data as well and need the same mode.
    for (const QString& file : { path, path + "-wal", path + "-shm" }) {
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_EQ(modeOf(file), privateMode) << file.toStdString();
    }
    SQLiteDatabase database(path);
    QString journal;
    database.statement("PRAGMA journal_mode").run([&](const SQLiteStatement& row) { journal = row.text(0); });
    EXPECT_EQ(journal, "wal");
}

TEST_F(SQLiteLedgerStorageTest, ADatabaseThatWasSharedBecomesPrivate)
{
    SQLiteLedgerStorage(path).save({});
    // Opens the file to group and others between two uses; the next storage on that path must take
    // those rights away again.
    QFile::setPermissions(path, privateMode | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    SQLiteLedgerStorage(path).save({});
    EXPECT_EQ(modeOf(path), privateMode);
}

// At the first start over a device that kept its ledger as JSON files, their records move into the
// database and the files are renamed aside: a job answered before is still answered, and one that
// had been taken is still answered as stalled.
TEST_F(SQLiteLedgerStorageTest, TheFirstStartMovesTheJSONLedgerIn)
{
    FileLedgerStorage files(folder.filePath("job-ledger.json"));
    const double now = 1'000'000;
    files.save({ { "answered", { JobResult::success("answered", "written"), now + 600'000 } } });
    // The stage is carried over as the text it was written as, which the check on "odd" below
    // relies on.
    files.saveMarks({ { "taken", { now, now + 600'000, QStringLiteral("running") } },
                      { "odd", { now, now + 600'000, QStringLiteral("paused") } } });

    keepingLog();
    auto storage = SQLiteLedgerStorage::inFolder(folder.path());
    EXPECT_EQ(storage->path(), path);
    // The ledger's clock is 60,000 ms past the moment "taken" was marked, which is what makes its
    // claim stalled.
    JobLedger ledger(storage, [&] { return now + 60'000; });
    EXPECT_EQ(ledger.claim("answered", now + 60'000), JobLedger::Claim::answered(JobResult::success("answered", "written")));
    EXPECT_EQ(ledger.claim("taken", now + 60'000), JobLedger::Claim::stalled());
    EXPECT_EQ(ledger.stage("taken"), JobStage::running);
    EXPECT_EQ(storage->loadMarks().value("odd").stage, QStringLiteral("paused"));

    EXPECT_FALSE(QFile::exists(files.path()));
    EXPECT_FALSE(QFile::exists(files.marksPath()));
    EXPECT_TRUE(QFile::exists(folder.filePath("job-ledger.json.imported")));
    EXPECT_TRUE(QFile::exists(folder.filePath("job-ledger.running.json.imported")));

    // Only the first time: JSON files that turn up later are left alone.
    files.save({ { "late", { JobResult::success("late", "x"), now } } });
    // The database exists by now, so the import is not repeated and the new JSON file keeps its
    // name.
    EXPECT_FALSE(SQLiteLedgerStorage::inFolder(folder.path())->answer("late"));
    EXPECT_TRUE(QFile::exists(files.path()));
}

TEST_F(SQLiteLedgerStorageTest, WithoutAJSONLedgerTheDatabaseStartsEmpty)
{
    auto storage = SQLiteLedgerStorage::inFolder(folder.path());
    EXPECT_EQ(storage->answerCount(), 0);
    // The list is exact, so it also shows that no .imported file was made. The side files are in
    // it because storage still holds the database open.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList { "job-ledger.sqlite", "job-ledger.sqlite-shm", "job-ledger.sqlite-wal" }));
}

// A database that cannot be read, or that fails its integrity check, is copied aside privately with
// one line in the log, and the ledger starts without it and writes again.
TEST_F(SQLiteLedgerStorageTest, ADamagedDatabaseIsCopiedAsideAndTheLedgerStartsEmpty)
{
    const auto notADatabase = [&] { writeFile(path, QByteArray("these are not the pages of a database ").repeated(200)); };
    // Builds a real database and overwrites one page in its middle. The start of the file stays
    // intact, so it still looks like a database and the damage has to be found by checking its
    // content.
    const auto damagedPage = [&] {
        {
            SQLiteLedgerStorage storage(path);
            LedgerStorage::Entries entries;
            // Sixty answers of 1000 characters each make the file larger than the 32,768 bytes
            // required below.
            for (int i = 0; i < 60; ++i) {
                const QString id = QStringLiteral("job-%1").arg(i);
                entries.insert(id, { JobResult::success(id, QString(1000, QChar('a' + i % 26))), double(i) });
            }
            storage.save(entries);
        } // the last connection folds the log into the database
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Makes sure that the overwritten bytes, 20,480 to 24,575, lie inside the file; writing
        // past its end would only make it longer.
        ASSERT_GT(file.size(), 8 * 4096);
        file.seek(5 * 4096);
        file.write(QByteArray(4096, '\xff'));
    };
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = { { "not a database", notADatabase }, { "a damaged page", damagedPage } };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        const QString aside = SQLiteLedgerStorage::setAsidePath(path);
        EXPECT_EQ(aside, folder.filePath("job-ledger.sqlite.corrupt"));
        // The first case leaves a working database behind, which must go before the next damaged
        // one is made.
        QFile::remove(path);
        damaged.damage();
        const QByteArray before = readFile(path);

        // Collecting starts after the damage is done and stops right after the constructor, so the
        // one line counted comes from opening the damaged file.
        keepingLog();
        SQLiteLedgerStorage storage(path);
        qInstallMessageHandler(nullptr);
        ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
        EXPECT_TRUE(logged[0].contains(path) && logged[0].contains(aside)) << logged[0].toStdString();
        // Both cases use the same path for the copy, so the second one also shows that an older
        // copy is replaced.
        EXPECT_EQ(readFile(aside), before);
        EXPECT_EQ(modeOf(aside), privateMode);
        EXPECT_EQ(storage.cannotWrite(), std::nullopt);
        EXPECT_EQ(storage.answerCount(), 0);
        storage.recordAnswer("new", { JobResult::success("new", "done"), 1 });
        EXPECT_EQ(SQLiteLedgerStorage(path).answerCount(), 1);
    }
}

// When no database can be opened, the storage reads as empty and every write fails with the reason.
TEST_F(SQLiteLedgerStorageTest, ADatabaseThatCannotBeOpenedFailsEveryWrite)
{
    // A folder in the place of the database file cannot be opened as one, which gives a lasting
    // failure without touching any permissions.
    QDir().mkpath(path);
    SQLiteLedgerStorage storage(path);
    // An assertion, because the next line reads the reason out of the optional.
    ASSERT_TRUE(storage.cannotWrite());
    EXPECT_TRUE(storage.cannotWrite()->contains(path)) << storage.cannotWrite()->toStdString();
    EXPECT_EQ(storage.answer("j1"), std::nullopt);
    EXPECT_TRUE(storage.loadMarks().isEmpty());
    EXPECT_ANY_THROW(storage.putMark("j1", { 1, 2, std::nullopt }));
    EXPECT_ANY_THROW(storage.recordAnswer("j1", { JobResult::success("j1", "done"), 2 }));
    EXPECT_FALSE(QFile::exists(SQLiteLedgerStorage::setAsidePath(path))) << "a folder is not set aside";
}

} // namespace
} // namespace tandrel
