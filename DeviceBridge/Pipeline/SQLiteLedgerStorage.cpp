#include "DeviceBridge/Pipeline/SQLiteLedgerStorage.h"

#include "DeviceBridge/Files/PrivateFile.h"
#include "DeviceBridge/Files/SQLiteDatabase.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Pipeline/FileLedgerStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace tandrel {

namespace {

constexpr auto privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr int schemaVersion = 1;

// The expiry index serves the prune and the ranking of the answers that expire last.
constexpr const char* schema = R"(
CREATE TABLE answers (jobId TEXT PRIMARY KEY NOT NULL, expiresAt REAL NOT NULL, result TEXT NOT NULL);
CREATE INDEX answersByExpiry ON answers (expiresAt);
CREATE TABLE marks (jobId TEXT PRIMARY KEY NOT NULL, startedAt REAL NOT NULL, expiresAt REAL NOT NULL, stage TEXT);
PRAGMA user_version = 1;
)";

constexpr const char* answerOf = "SELECT result, expiresAt FROM answers WHERE jobId = ?1";
constexpr const char* everyAnswer = "SELECT jobId, result, expiresAt FROM answers";
constexpr const char* answerTotal = "SELECT count(*) FROM answers";
constexpr const char* insertAnswer
    = "INSERT INTO answers (jobId, expiresAt, result) VALUES (?1, ?2, ?3) ON CONFLICT (jobId) DO NOTHING";
constexpr const char* removeAnswers = "DELETE FROM answers";
constexpr const char* everyMark = "SELECT jobId, startedAt, expiresAt, stage FROM marks";
constexpr const char* upsertMark
    = "INSERT INTO marks (jobId, startedAt, expiresAt, stage) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (jobId) DO UPDATE "
      "SET startedAt = excluded.startedAt, expiresAt = excluded.expiresAt, stage = excluded.stage";
constexpr const char* removeMark = "DELETE FROM marks WHERE jobId = ?1";
constexpr const char* removeMarks = "DELETE FROM marks";
constexpr const char* nthLatest = "SELECT expiresAt FROM answers ORDER BY expiresAt DESC LIMIT 1 OFFSET ?1";
constexpr const char* pruneAnswers = "DELETE FROM answers WHERE expiresAt < ?1";
constexpr const char* pruneMarks = "DELETE FROM marks WHERE expiresAt < ?1";

QByteArray encoded(const JobResult& result)
{
    return JSCompatibleJSON::utf8(result.toJSON());
}

JobResult decoded(QByteArrayView text)
{
    return JobResult::fromJSON(JSONValue::parse(text));
}

// The database and the log and index files SQLite keeps beside it, which it creates with the
// database's own mode.
QStringList filesOf(const QString& path)
{
    return { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm") };
}

void insert(SQLiteDatabase& database, const QString& jobId, const LedgerEntry& entry)
{
    database.statement(insertAnswer).bind(1, jobId).bind(2, entry.expiresAt).bind(3, encoded(entry.result)).run();
}

void insert(SQLiteDatabase& database, const QString& jobId, const LedgerMark& mark)
{
    database.statement(upsertMark).bind(1, jobId).bind(2, mark.startedAt).bind(3, mark.expiresAt).bind(4, mark.stage).run();
}

} // namespace

std::shared_ptr<SQLiteLedgerStorage> SQLiteLedgerStorage::inFolder(const QString& folder)
{
    const QDir dir(folder);
    return std::make_shared<SQLiteLedgerStorage>(dir.filePath(QStringLiteral("job-ledger.sqlite")),
                                                 dir.filePath(QStringLiteral("job-ledger.json")));
}

SQLiteLedgerStorage::SQLiteLedgerStorage(QString path, const QString& importPath)
    : m_path(std::move(path))
{
    try {
        try {
            open(importPath);
        } catch (const SQLiteError& error) {
            if (!error.isCorruption() || !QFileInfo(m_path).isFile())
                throw;
            m_database.reset();
            setAside();
            open(importPath);
        }
    } catch (const std::exception& error) {
        m_database.reset();
        m_cannotWrite = QStringLiteral("cannot open %1").arg(QString::fromUtf8(error.what()));
    }
}

SQLiteLedgerStorage::~SQLiteLedgerStorage() = default;

QString SQLiteLedgerStorage::setAsidePath(const QString& path)
{
    return PrivateFile::setAsidePath(path);
}

QString SQLiteLedgerStorage::importedPath(const QString& path)
{
    return path + QStringLiteral(".imported");
}

void SQLiteLedgerStorage::open(const QString& importPath)
{
    // Created private, so the log and index files SQLite makes beside it are private too.
    if (!QFileInfo::exists(m_path)) {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file.setPermissions(privateFile);
    }
    for (const QString& file : filesOf(m_path)) {
        if (QFileInfo(file).isFile())
            QFile::setPermissions(file, privateFile);
    }
    m_database = std::make_unique<SQLiteDatabase>(m_path);
    SQLiteDatabase& db = *m_database;
    QString journal;
    db.statement("PRAGMA journal_mode = WAL").run([&](const SQLiteStatement& row) { journal = row.text(0); });
    if (journal != QStringLiteral("wal"))
        throw std::runtime_error(QStringLiteral("%1: no write-ahead log (%2)").arg(m_path, journal).toStdString());
    db.execute("PRAGMA synchronous = FULL");
    QStringList problems;
    db.statement("PRAGMA integrity_check").run([&](const SQLiteStatement& row) { problems << row.text(0); });
    if (problems != QStringList { QStringLiteral("ok") })
        throw SQLiteError::corruption(QStringLiteral("%1: %2").arg(m_path, problems.join(QStringLiteral("; "))));
    qint64 version = 0;
    db.statement("PRAGMA user_version").run([&](const SQLiteStatement& row) { version = row.integer(0); });
    if (db.readOnly())
        m_cannotWrite = QStringLiteral("cannot write %1: it opens only for reading").arg(m_path);
    if (version >= schemaVersion)
        return;
    // The tables and the records moved in from the JSON files are one transaction: when it fails,
    // the next start finds no tables and moves them in again.
    QStringList imported;
    db.transaction([&] {
        db.execute(schema);
        if (!importPath.isEmpty())
            imported = importFrom(importPath);
    });
    for (const QString& file : imported) {
        QFile::remove(importedPath(file));
        QFile::rename(file, importedPath(file));
    }
}

QStringList SQLiteLedgerStorage::importFrom(const QString& importPath)
{
    FileLedgerStorage files(importPath);
    QStringList present;
    for (const QString& file : { files.path(), files.marksPath() }) {
        if (QFileInfo(file).isFile())
            present << file;
    }
    if (present.isEmpty())
        return present;
    // A file that cannot be decoded has been copied aside and said by the file storage.
    Entries entries;
    Marks marks;
    try {
        entries = files.load();
    } catch (...) {
        // Set aside and said already: no answers of it to move.
    }
    try {
        marks = files.loadMarks();
    } catch (...) {
        // As above, for the marks.
    }
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        insert(*m_database, entry.key(), entry.value());
    for (auto mark = marks.cbegin(); mark != marks.cend(); ++mark)
        insert(*m_database, mark.key(), mark.value());
    qWarning("Tandrel: the job ledger moved %lld answers and %lld marks from %s into %s.", (long long)entries.size(),
             (long long)marks.size(), qUtf8Printable(importPath), qUtf8Printable(m_path));
    return present;
}

void SQLiteLedgerStorage::setAside()
{
    const QString aside = setAsidePath(m_path);
    QFile::remove(aside);
    if (QFile::copy(m_path, aside)) {
        QFile::setPermissions(aside, privateFile);
        qWarning("Tandrel: the job ledger database %s could not be read; it was copied to %s and the ledger starts without it.",
                 qUtf8Printable(m_path), qUtf8Printable(aside));
    } else {
        qWarning("Tandrel: the job ledger database %s could not be read, nor copied aside; the ledger starts without it.",
                 qUtf8Printable(m_path));
    }
    for (const QString& file : filesOf(m_path))
        QFile::remove(file);
}

SQLiteDatabase& SQLiteLedgerStorage::database()
{
    if (!m_database)
        throw std::runtime_error(m_cannotWrite.value_or(m_path).toStdString());
    return *m_database;
}

LedgerStorage::Entries SQLiteLedgerStorage::load()
{
    Entries entries;
    if (m_database) {
        m_database->statement(everyAnswer).run([&](const SQLiteStatement& row) {
            entries.insert(row.text(0), LedgerEntry { decoded(row.bytes(1)), row.real(2) });
        });
    }
    return entries;
}

void SQLiteLedgerStorage::save(const Entries& entries)
{
    SQLiteDatabase& db = database();
    db.transaction([&] {
        db.statement(removeAnswers).run();
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
            insert(db, entry.key(), entry.value());
    });
}

LedgerStorage::Marks SQLiteLedgerStorage::loadMarks()
{
    Marks marks;
    if (m_database) {
        m_database->statement(everyMark).run([&](const SQLiteStatement& row) {
            std::optional<QString> stage;
            if (!row.isNull(3))
                stage = row.text(3);
            marks.insert(row.text(0), LedgerMark { row.real(1), row.real(2), stage });
        });
    }
    return marks;
}

void SQLiteLedgerStorage::saveMarks(const Marks& marks)
{
    SQLiteDatabase& db = database();
    db.transaction([&] {
        db.statement(removeMarks).run();
        for (auto mark = marks.cbegin(); mark != marks.cend(); ++mark)
            insert(db, mark.key(), mark.value());
    });
}

std::optional<LedgerEntry> SQLiteLedgerStorage::answer(const QString& jobId)
{
    std::optional<LedgerEntry> entry;
    if (m_database) {
        m_database->statement(answerOf).bind(1, jobId).run([&](const SQLiteStatement& row) {
            entry = LedgerEntry { decoded(row.bytes(0)), row.real(1) };
        });
    }
    return entry;
}

qsizetype SQLiteLedgerStorage::answerCount()
{
    qint64 count = 0;
    if (m_database)
        m_database->statement(answerTotal).run([&](const SQLiteStatement& row) { count = row.integer(0); });
    return qsizetype(count);
}

JobResult SQLiteLedgerStorage::recordAnswer(const QString& jobId, const LedgerEntry& entry)
{
    SQLiteDatabase& db = database();
    JobResult answer = entry.result;
    db.transaction([&] {
        insert(db, jobId, entry);
        if (db.changes() == 0) {
            db.statement(answerOf).bind(1, jobId).run([&](const SQLiteStatement& row) { answer = decoded(row.bytes(0)); });
        }
        db.statement(removeMark).bind(1, jobId).run();
    });
    return answer;
}

void SQLiteLedgerStorage::putMark(const QString& jobId, const LedgerMark& mark)
{
    insert(database(), jobId, mark);
}

std::optional<double> SQLiteLedgerStorage::nthLatestExpiry(qsizetype n)
{
    std::optional<double> expiry;
    if (m_database && n >= 1) {
        m_database->statement(nthLatest).bind(1, qint64(n - 1)).run([&](const SQLiteStatement& row) {
            expiry = row.real(0);
        });
    }
    return expiry;
}

void SQLiteLedgerStorage::prune(double beforeMs)
{
    SQLiteDatabase& db = database();
    db.transaction([&] {
        db.statement(pruneAnswers).bind(1, beforeMs).run();
        db.statement(pruneMarks).bind(1, beforeMs).run();
    });
}

} // namespace tandrel
