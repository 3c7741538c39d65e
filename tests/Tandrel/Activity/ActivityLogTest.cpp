#include "Tandrel/Activity/ActivityLog.h"

#include "support/UnopenableFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tandrel;

namespace {

QJsonArray readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).array();
}

struct ActivityLogTest : testing::Test {
    QTemporaryDir folder;
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
    ActivityLog::Clock clock = [this] { return now; };
};

} // namespace

TEST_F(ActivityLogTest, KeepsNewestFirstInAPrivateFileThatANewLogReads)
{
    ActivityLog log(folder.path(), clock);
    log.add(ActivityLog::Kind::setting, QStringLiteral("Keychain (passwords): on"));
    now = now.addSecs(1);
    log.add(ActivityLog::Kind::pairing, QStringLiteral("Connected this Mac as “Studio”"));

    const QJsonArray file = readFile(log.filePath());
    ASSERT_EQ(file.size(), 2);
    const QJsonObject newest = file.at(0).toObject();
    EXPECT_EQ(newest.value("kind").toString(), "pairing");
    EXPECT_EQ(newest.value("text").toString(), QStringLiteral("Connected this Mac as “Studio”"));
    EXPECT_EQ(newest.value("at").toString(), "2026-03-04T05:06:08.089Z");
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
    const QString accented = QStringLiteral("e\u0301");
    log.add(ActivityLog::Kind::action, QString(499, QLatin1Char('x')) + accented + accented);
    EXPECT_EQ(log.entries().front().text, QString(499, QLatin1Char('x')) + accented);


    // A file already holding more than the limit (newest first): the oldest fall away.
    QJsonArray full;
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
    EXPECT_EQ(crowded.entries().back().text, QStringLiteral("4"));
    EXPECT_EQ(readFile(log.filePath()).size(), ActivityLog::entryLimit);
}

TEST_F(ActivityLogTest, ClearDeletesTheFile)
{
    ActivityLog log(folder.path(), clock);
    log.add(ActivityLog::Kind::failed, QStringLiteral("Couldn't run it"));
    log.clear();
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(QFile::exists(log.filePath()));
    EXPECT_TRUE(ActivityLog(folder.path(), clock).entries().empty());
}

TEST_F(ActivityLogTest, AFileThatCannotBeDeletedIsEmptiedSoTheEntriesStayGone)
{
    // Removal is refused as a read-only folder would refuse it; modes are no test here, since CI
    // runs as root.
    int removals = 0;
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
    EXPECT_EQ(readFile(log.filePath()), QJsonArray());
    EXPECT_TRUE(ActivityLog(folder.path(), clock).entries().empty());
}

TEST_F(ActivityLogTest, AnUnreadableFileIsSetAsideNotOverwrittenUnseen)
{
    const QString path = folder.filePath(ActivityLog::fileName);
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
        ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        written.write(file.bytes);
        written.close();
        {
            std::optional<test::UnopenableFile> locked;
            if (!file.opens)
                locked.emplace(path);
            ActivityLog log(folder.path(), clock);
            EXPECT_TRUE(log.entries().empty());
            log.add(ActivityLog::Kind::action, QStringLiteral("next"));
        }
        QFile aside(path + ".corrupt");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), file.bytes);
    }
}

namespace {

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
    const auto previous = qInstallMessageHandler(keepLog);
    ActivityLog log(folder.path(), clock);
    qInstallMessageHandler(previous);

    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].text, QStringLiteral("kept"));
    EXPECT_EQ(log.entries()[0].kind, ActivityLog::Kind::setting);
    EXPECT_EQ(log.entries()[1].text, QStringLiteral("also kept"));
    EXPECT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(path + ".corrupt"));
}

TEST_F(ActivityLogTest, AWriteThatFailsKeepsTheEntryInMemory)
{
    QFile blocker(folder.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file where the folder should be: the write cannot happen, the entry still shows.
    ActivityLog log(folder.filePath("blocked"), clock);
    log.add(ActivityLog::Kind::action, QStringLiteral("Ran a shortcut"));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries().front().text, QStringLiteral("Ran a shortcut"));
}
