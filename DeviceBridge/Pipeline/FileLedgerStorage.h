#pragma once

#include "DeviceBridge/Files/PrivateFile.h"
#include "DeviceBridge/Pipeline/LedgerStorage.h"

#include <QString>

#include <optional>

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

    std::optional<LedgerEntry> answer(const QString& jobId) override;
    qsizetype answerCount() override;
    JobResult recordAnswer(const QString& jobId, const LedgerEntry& entry) override;
    void putMark(const QString& jobId, const LedgerMark& mark) override;
    std::optional<double> nthLatestExpiry(qsizetype n) override;
    void prune(double beforeMs) override;

    const QString& path() const { return m_path; }
    const QString& marksPath() const { return m_marksPath; }
    static QString marksPath(const QString& path);
    static QString setAsidePath(const QString& path) { return PrivateFile::setAsidePath(path); }

    // One durable replace of a private file; throws on failure.
    static void writeDurably(const QString& path, const QByteArray& content) { PrivateFile::write(path, content); }

private:
    // What the files hold, read on first use (an unreadable file counts as empty, and the next write
    // replaces it) and kept as last written, so a change rewrites a file without reading it again.
    const Entries& entries();
    const Marks& marks();

    QString m_path;
    QString m_marksPath;
    std::optional<Entries> m_entries;
    std::optional<Marks> m_marks;
};

} // namespace tandrel
