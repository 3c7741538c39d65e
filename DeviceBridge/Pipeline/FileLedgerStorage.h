#pragma once

#include "DeviceBridge/Files/PrivateFile.h"
#include "DeviceBridge/Pipeline/LedgerStorage.h"

#include <QString>

namespace tandrel {

// The ledger as two private files of JSON: the answers at the given path and the marks beside it
// ("job-ledger.json" keeps its marks in "job-ledger.running.json"), each written durably. A file that
// cannot be read or decoded is set aside before the call fails, so no record goes without a trace.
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
    static QString setAsidePath(const QString& path) { return PrivateFile::setAsidePath(path); }

    // One durable replace of a private file; throws on failure.
    static void writeDurably(const QString& path, const QByteArray& content) { PrivateFile::write(path, content); }

private:
    QString m_path;
    QString m_marksPath;
};

} // namespace tandrel
