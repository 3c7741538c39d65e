#pragma once

#include "DeviceBridge/Pipeline/LedgerStorage.h"

#include <QString>

namespace tandrel {

// The ledger as two private JSON files: the answers at the given path and the marks beside it
// ("job-ledger.json" keeps its marks in "job-ledger.running.json"). Writes are durable: a temporary
// file, flushed to disk, renamed over the old one. A file that cannot be decoded is copied aside
// (the path and ".corrupt") before the call fails, so no record goes without a trace.
class FileLedgerStorage : public LedgerStorage {
public:
    explicit FileLedgerStorage(QString path);

    Entries load() override;
    void save(const Entries& entries) override;
    Marks loadMarks() override;
    void saveMarks(const Marks& marks) override;

    const QString& path() const { return m_path; }
    const QString& marksPath() const { return m_marksPath; }
    static QString marksPath(const QString& path);
    static QString setAsidePath(const QString& path);

    // One durable replace of a private file; throws on failure.
    static void writeDurably(const QString& path, const QByteArray& content);

private:
    QString m_path;
    QString m_marksPath;
};

} // namespace tandrel
