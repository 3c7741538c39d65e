/*
 * Runs ActivityLog against a real temporary folder and compares the entries it holds in memory
 * with the JSON file it leaves there. A typical test adds entries, flushes so that the write has
 * landed, then reads the file directly or through a second log on the same folder. Other tests
 * plant a file first and look at what a new log makes of it. Fixture tests take the time from a
 * clock they can move, so timestamps can be compared exactly. The burst test instead lets a child
 * process be killed while it is logging and reads what is left.
 */
#include "Tandrel/Activity/ActivityLog.h"

#include "support/UnopenableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tandrel;

namespace {

// A file that can't be opened fails the test but does not end it. Content that is no JSON array,
// an empty file included, comes back as an empty array, so check the size before using an index.
QJsonArray readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).array();
}

struct ActivityLogTest : testing::Test {
    QTemporaryDir folder;
    // The 89 milliseconds show that the written time keeps its leading zero: the file must say
    // .089.
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
    // Reads the fixture's time at each call, so a test moves the clock by assigning to now, even
    // after the log was built.
    ActivityLog::Clock clock = [this] { return now; };
};

} // namespace

TEST_F(ActivityLogTest, KeepsNewestFirstInAPrivateFileThatANewLogReads)
{
    ActivityLog log(folder.path(), clock);
    log.add(ActivityLog::Kind::setting, QStringLiteral("Keychain (passwords): on"));
    // Gives the two entries different times: 05:06:07.089 for the first and 05:06:08.089 for the
    // second, which is the one expected at the front of the file.
    now = now.addSecs(1);
    log.add(ActivityLog::Kind::pairing, QStringLiteral("Connected this Mac as “Studio”"));
    EXPECT_FALSE(QFile::exists(log.filePath())) << "an add waited for the disk";
    ASSERT_TRUE(log.flush());

    const QJsonArray file = readFile(log.filePath());
    ASSERT_EQ(file.size(), 2);
    const QJsonObject newest = file.at(0).toObject();
    EXPECT_EQ(newest.value("kind").toString(), "pairing");
    EXPECT_EQ(newest.value("text").toString(), QStringLiteral("Connected this Mac as “Studio”"));
    EXPECT_EQ(newest.value("at").toString(), "2026-03-04T05:06:08.089Z");
    // The id is made anew for each entry, so only its form can be checked: text that is no UUID
    // parses to a null QUuid.
    EXPECT_FALSE(QUuid(newest.value("id").toString()).isNull());
    EXPECT_EQ(file.at(1).toObject().value("kind").toString(), "setting");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(log.filePath()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    ActivityLog reopened(folder.path(), clock);
    EXPECT_EQ(reopened.entries(), log.entries());
}

TEST_F(ActivityLogTest, CutsTextsByClustersAndKeepsTheNewestThousand)
{
    ActivityLog log(folder.path(), clock);
    // A letter and a combining accent: two UTF-16 units, but one cluster to the reader.
    const QString accented = QStringLiteral("e\u0301");
    // The text has 499 + 2 = 501 clusters in 499 + 4 = 503 units. The kept part has 500 clusters
    // in 501 units; a cut at 500 units would have parted the last e from its accent.
    log.add(ActivityLog::Kind::action, QString(499, QLatin1Char('x')) + accented + accented);
    EXPECT_EQ(log.entries().front().text, QString(499, QLatin1Char('x')) + accented);


    // A file already holding more than the limit (newest first): the oldest fall away.
    QJsonArray full;
    // Counts down so that the highest number is the newest. With a limit of N the texts run from N
    // + 2 to 1, two more than may stay.
    for (int i = ActivityLog::entryLimit + 2; i > 0; --i) {
        full.append(QJsonObject { { "id", QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { "at", "2026-01-01T00:00:00.000Z" }, { "kind", "action" }, { "text", QString::number(i) } });
    }
    QFile file(log.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(full).toJson());
    file.close();
    ActivityLog crowded(folder.path(), clock);
    ASSERT_EQ(crowded.entries().size(), size_t(ActivityLog::entryLimit));
    crowded.add(ActivityLog::Kind::approved, QStringLiteral("newest"));
    ASSERT_EQ(crowded.entries().size(), size_t(ActivityLog::entryLimit));
    EXPECT_EQ(crowded.entries().front().text, QStringLiteral("newest"));
    // Loading drops texts 2 and 1, which leaves 3 as the oldest. Adding "newest" to a full list
    // then pushes out 3, so 4 is last.
    EXPECT_EQ(crowded.entries().back().text, QStringLiteral("4"));
    ASSERT_TRUE(crowded.flush());
    EXPECT_EQ(readFile(log.filePath()).size(), ActivityLog::entryLimit);
}

TEST_F(ActivityLogTest, ClearDeletesTheFileBeforeItReturnsAndAWriteOnItsWayStaysGone)
{
    ActivityLog log(folder.path(), clock);
    log.add(ActivityLog::Kind::failed, QStringLiteral("Couldn't run it"));
    ASSERT_TRUE(log.flush());
    log.clear();
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(QFile::exists(log.filePath()));

    // Handed to the writer, then cleared while it may still be writing.
    log.add(ActivityLog::Kind::action, QStringLiteral("Ran a shortcut"));
    QCoreApplication::processEvents();
    log.clear();
    EXPECT_FALSE(QFile::exists(log.filePath()));
    // Waits for whatever the writer still has in hand. Without it the next check could pass merely
    // because a late write had not landed yet.
    EXPECT_TRUE(log.flush());
    EXPECT_FALSE(QFile::exists(log.filePath()));
    EXPECT_TRUE(ActivityLog(folder.path(), clock).entries().empty());
}

TEST_F(ActivityLogTest, AFileThatCannotBeDeletedIsEmptiedSoTheEntriesStayGone)
{
    // Removal is refused as a read-only folder would refuse it; modes are no test here, since CI
    // runs as root.
    int removals = 0;
    // Reports failure without touching the file and counts the calls, so the test can tell that
    // clear did try to remove it.
    const auto refuse = [&removals](const QString&) {
        ++removals;
        return false;
    };
    ActivityLog log(folder.path(), clock, refuse);
    log.add(ActivityLog::Kind::failed, QStringLiteral("Couldn't run it"));
    log.add(ActivityLog::Kind::action, QStringLiteral("Ran a shortcut"));
    log.clear();
    EXPECT_EQ(removals, 1);
    EXPECT_TRUE(log.entries().empty());
    // Neither add was flushed, yet the file must exist here, since readFile expects to open it. It
    // is clear that leaves it behind with no entries in it.
    EXPECT_EQ(readFile(log.filePath()), QJsonArray());
    EXPECT_TRUE(ActivityLog(folder.path(), clock).entries().empty());
}

TEST_F(ActivityLogTest, AnUnreadableFileIsSetAsideNotOverwrittenUnseen)
{
    const QString path = folder.filePath(ActivityLog::fileName);
    // The rows are text that is no JSON, an object where a list belongs, an entry whose id is no
    // UUID, and a well-formed list that can't be opened while the log loads.
    const struct {
        QByteArray bytes;
        bool opens;
    } files[] = {
        { "not json", true }, { "{}", true },
        { R"([{"id":"x","at":"2026-01-01T00:00:00Z","kind":"action","text":"t"}])", true },
        { R"([{"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","at":"2026-01-01T00:00:00Z","kind":"action","text":"t"}])",
            false },
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.bytes.constData());
        QFile written(path);
        // The rounds share one folder, so from the second on a .corrupt file is already there.
        // Setting aside has to replace it, or the comparison below would find the previous row's
        // bytes.
        ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write(file.bytes);
        written.close();
        {
            // Declared before the log, so it is destroyed after it and the file stays unopenable
            // for the log's whole life. The block ends before the bytes are read back.
            std::optional<test::UnopenableFile> locked;
            if (!file.opens)
                locked.emplace(path);
            ActivityLog log(folder.path(), clock);
            EXPECT_TRUE(log.entries().empty());
            // Gives the log something to save, which is what would replace the old bytes if they
            // had not been moved out of the way.
            log.add(ActivityLog::Kind::action, QStringLiteral("next"));
        }
        QFile aside(path + ".corrupt");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), file.bytes);
    }
}

namespace {

// A Qt message handler is a plain function and can't capture, so the messages gather here. A test
// clears the list before it installs keepLog.
QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); }

} // namespace

// A newer version may log kinds this one does not know: those entries are left out with one line in
// the program's log, and the rest of the log stays.
TEST_F(ActivityLogTest, AnEntryOfAnUnknownKindIsLeftOutAndTheRestKept)
{
    const QString path = folder.filePath(ActivityLog::fileName);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"([{"id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","at":"2026-01-03T00:00:00Z","kind":"shouted","text":"new"},
        {"id":"2b4e28ba-2fa1-11d2-883f-0016d3cca427","at":"2026-01-02T00:00:00Z","kind":"setting","text":"kept"},
        {"id":"3b4e28ba-2fa1-11d2-883f-0016d3cca427","at":"2026-01-01T00:00:00Z","kind":"whispered","text":"old"},
        {"id":"4b4e28ba-2fa1-11d2-883f-0016d3cca427","at":"2026-01-01T00:00:00Z","kind":"failed","text":"also kept"}])");
    file.close();

    logged.clear();
    // The handler covers the loading alone and is put back before the first assertion, because a
    // failed ASSERT returns at once and would leave it installed for later tests.
    const auto previous = qInstallMessageHandler(keepLog);
    ActivityLog log(folder.path(), clock);
    qInstallMessageHandler(previous);

    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].text, QStringLiteral("kept"));
    EXPECT_EQ(log.entries()[0].kind, ActivityLog::Kind::setting);
    EXPECT_EQ(log.entries()[1].text, QStringLiteral("also kept"));
    // Two entries have unknown kinds, "shouted" and "whispered", but they share a single line.
    EXPECT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(path + ".corrupt"));
}

TEST_F(ActivityLogTest, AFailedWriteIsSaidOnceAndTheNextGoodOneLosesNothing)
{
    ActivityLog log(folder.path(), clock);
    // A folder where the file goes: no replace can land until it is gone.
    ASSERT_TRUE(QDir(folder.path()).mkdir(ActivityLog::fileName));
    logged.clear();
    const auto previous = qInstallMessageHandler(keepLog);
    log.add(ActivityLog::Kind::action, QStringLiteral("first"));
    // The results are kept and checked only after the old handler is back, so that no assertion
    // stands between installing and restoring it.
    const bool firstSaved = log.flush();
    log.add(ActivityLog::Kind::action, QStringLiteral("second"));
    const bool secondSaved = log.flush();
    qInstallMessageHandler(previous);
    EXPECT_FALSE(firstSaved);
    EXPECT_FALSE(secondSaved);
    ASSERT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
    EXPECT_TRUE(logged.front().contains("the activity log could not be saved")) << logged.front().toStdString();
    ASSERT_EQ(log.entries().size(), 2u);

    ASSERT_TRUE(QDir(folder.filePath(ActivityLog::fileName)).removeRecursively());
    // Nothing new was logged: the flush writes what failed.
    EXPECT_TRUE(log.flush());
    QStringList texts;
    for (const QJsonValue& entry : readFile(log.filePath()))
        texts << entry.toObject().value("text").toString();
    EXPECT_EQ(texts, (QStringList { "second", "first" }));
}

// The file as the previous version wrote it: one JSON text of objects with sorted keys, times in UTC
// with milliseconds.
TEST_F(ActivityLogTest, APreviousVersionsFileLoadsUnchangedAndKeepsItsBytes)
{
    const QByteArray written = R"([{"at":"2026-03-04T05:06:08.089Z","id":"2b4e28ba-2fa1-11d2-883f-0016d3cca427",)"
                               R"("kind":"pairing","text":"Connected this Mac as “Studio”"},)"
                               R"({"at":"2026-03-04T05:06:07.000Z","id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427",)"
                               R"("kind":"action","text":"Ran \"Morning\" in a\\b\nthen 🎉\u0001"}])";
    QFile file(folder.filePath(ActivityLog::fileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(written);
    file.close();

    ActivityLog log(folder.path(), clock);
    const ActivityLog::Entries expected {
        { QUuid("2b4e28ba-2fa1-11d2-883f-0016d3cca427"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 8, 89), Qt::UTC),
            ActivityLog::Kind::pairing, QStringLiteral("Connected this Mac as “Studio”") },
        { QUuid("1b4e28ba-2fa1-11d2-883f-0016d3cca427"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC),
            ActivityLog::Kind::action, QStringLiteral("Ran \"Morning\" in a\\b\nthen 🎉\u0001") },
    };
    EXPECT_EQ(log.entries(), expected);

    // A new entry goes in front; the old ones stay byte for byte.
    log.add(ActivityLog::Kind::setting, QStringLiteral("Keychain (passwords): on"));
    ASSERT_TRUE(log.flush());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // This local hides the fixture's now, which was not moved: the new entry therefore carries
    // 05:06:07.089.
    const QByteArray now = file.readAll();
    EXPECT_TRUE(now.startsWith(R"([{"at":"2026-03-04T05:06:07.089Z","id":")")) << now.constData();
    // Dropping the old opening bracket leaves the old list from its first brace on. The new file
    // must be a bracket, the new entry, a comma and then exactly those bytes.
    EXPECT_TRUE(now.endsWith("}," + written.mid(1))) << now.constData();
    EXPECT_EQ(ActivityLog(folder.path(), clock).entries(), log.entries());
}

// A burst of adds is on disk only in the writer's replaces, each of the whole list: a kill at any
// moment leaves the file of one of them, that is the first adds, newest first, and never a torn one.
TEST(ActivityLogBurst, AKillAfterTheWritersNextWriteLeavesAPrefixNewestFirst)
{
    // In this style the child starts the program afresh instead of going on from a fork, which
    // would carry over only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from its start, in the environment the parent set.
    static constexpr char burstFolder[] = "TANDREL_TEST_ACTIVITY_BURST";
    // Filled in the parent alone. The child finds the variable set and uses the parent's folder
    // without owning it, so the folder is still there to be read after the kill.
    std::optional<QTemporaryDir> own;
    if (!qEnvironmentVariableIsSet(burstFolder)) {
        own.emplace();
        qputenv(burstFolder, QFile::encodeName(own->path()));
    }
    const QString folder = qEnvironmentVariable(burstFolder);
    constexpr int burst = 200;
    EXPECT_EXIT(
        {
            ActivityLog log(folder);
            const QByteArray path = QFile::encodeName(log.filePath());
            std::thread killer([&path] {
                // Zero means that no file has been seen yet. A replace puts a new file under the
                // name, and while the first one exists its inode number can't be given to another.
                // A different number thus proves a second write landed, and the kill follows.
                ino_t first = 0;
                for (;;) {
                    struct stat status {};
                    if (::stat(path.constData(), &status) == 0) {
                        if (first == 0)
                            first = status.st_ino;
                        else if (status.st_ino != first)
                            ::kill(::getpid(), SIGKILL);
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
            });
            killer.detach();
            // Long enough for the writer to replace the file twice or more meanwhile.
            for (int i = 1; i <= burst; ++i) {
                // 200 adds with 4 ms after each take at least 0.8 s. Running the event loop each
                // time lets the pending entries reach the writer during the burst.
                log.add(ActivityLog::Kind::action, QString::number(i));
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            }
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");
    // Were it left set, a repeat of this test in the same process would take itself for the child
    // and look for a folder already deleted.
    qunsetenv(burstFolder);

    const ActivityLog kept(folder);
    ASSERT_FALSE(kept.entries().empty());
    EXPECT_LT(kept.entries().size(), size_t(burst)) << "the kill came after the burst";
    // With 37 entries left the texts must run 37, 36, down to 1. A gap, a swap or a missing early
    // add breaks the countdown.
    int expected = int(kept.entries().size());
    for (const ActivityLog::Entry& entry : kept.entries())
        EXPECT_EQ(entry.text, QString::number(expected--));
}
