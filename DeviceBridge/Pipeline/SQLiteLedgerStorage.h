#pragma once

#include "DeviceBridge/Pipeline/LedgerStorage.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tandrel {

class SQLiteDatabase;

// The ledger in one private SQLite database: answers and marks by job id, each change one committed
// transaction flushed to disk before the call returns (write-ahead log, full sync).
//
// Opening never fails. A database that cannot be read or fails its integrity check is copied aside
// (the path and ".corrupt") and the ledger starts empty; when no database can be opened for writing,
// it reads as empty, every write fails, and cannotWrite says why.
class SQLiteLedgerStorage : public LedgerStorage {
public:
    // "job-ledger.sqlite" in the folder, taking over "job-ledger.json" there the first time.
    static std::shared_ptr<SQLiteLedgerStorage> inFolder(const QString& folder);

    // When the database has no records yet and importPath names a ledger kept as JSON files
    // (FileLedgerStorage), their records are moved in, in one transaction, and the files renamed aside
    // (their paths and ".imported").
    explicit SQLiteLedgerStorage(QString path, const QString& importPath = {});
    ~SQLiteLedgerStorage() override;

    Entries load() override;
    void save(const Entries& entries) override;
    Marks loadMarks() override;
    void saveMarks(const Marks& marks) override;

    std::optional<LedgerEntry> answer(const QString& jobId) override;
    qsizetype answerCount() override;
    JobResult recordAnswer(const QString& jobId, const LedgerEntry& entry) override;
    void putMark(const QString& jobId, const LedgerMark& mark) override;
    std::optional<double> nthLatestExpiry(qsizetype n) override;
    void prune(double beforeMs) override;
    std::optional<QString> cannotWrite() const override { return m_cannotWrite; }

    const QString& path() const { return m_path; }
    static QString setAsidePath(const QString& path);
    static QString importedPath(const QString& path);

private:
    void open(const QString& importPath);
    void setAside();
    // Inserts the records of the JSON ledger there, inside the open transaction; gives its files.
    QStringList importFrom(const QString& importPath);
    SQLiteDatabase& database();

    QString m_path;
    std::unique_ptr<SQLiteDatabase> m_database;
    std::optional<QString> m_cannotWrite;
};

} // namespace tandrel
