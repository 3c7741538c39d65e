#include "DeviceBridge/Pipeline/FileLedgerStorage.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace tandrel {

namespace {

const QString ledgerFile = QStringLiteral("the job ledger file");

// The records of one file by job id; none when the file does not exist.
template <typename Record>
QHash<QString, Record> readRecords(const QString& path)
{
    QHash<QString, Record> records;
    PrivateFile::read(path, ledgerFile, [&](QByteArrayView content) {
        if (content.trimmed().isEmpty())
            return; // nothing to lose: the next write replaces it
        const JSONValue document = JSONValue::parse(content);
        const JSONObject* members = document.object();
        if (!members)
            throw DecodingError(QStringLiteral("the ledger file is not a JSON object"));
        records.reserve(qsizetype(members->size()));
        for (const auto& [jobId, value] : *members)
            records.insert(jobId, Record::fromJSON(value));
    });
    return records;
}

template <typename Record>
void writeRecords(const QString& path, const QHash<QString, Record>& records)
{
    // Sorted once, rather than each record put into place in turn: a ledger holds thousands.
    std::vector<JSONObject::value_type> members;
    members.reserve(size_t(records.size()));
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        members.emplace_back(it.key(), it.value().toJSON());
    PrivateFile::write(path, JSCompatibleJSON::utf8(JSONObject::fromMembers(members)));
}

} // namespace

FileLedgerStorage::FileLedgerStorage(QString path)
    : m_path(std::move(path))
    , m_marksPath(marksPath(m_path))
{
}

QString FileLedgerStorage::marksPath(const QString& path)
{
    const QFileInfo info(path);
    const QString extension = info.suffix();
    const QString base = extension.isEmpty() ? info.fileName() : info.completeBaseName();
    const QString name = base + QStringLiteral(".running.") + (extension.isEmpty() ? QStringLiteral("json") : extension);
    return info.dir().filePath(name);
}

LedgerStorage::Entries FileLedgerStorage::load()
{
    return readRecords<LedgerEntry>(m_path);
}

void FileLedgerStorage::save(const Entries& entries)
{
    writeRecords(m_path, entries);
    m_entries = entries;
}

LedgerStorage::Marks FileLedgerStorage::loadMarks()
{
    return readRecords<LedgerMark>(m_marksPath);
}

void FileLedgerStorage::saveMarks(const Marks& marks)
{
    writeRecords(m_marksPath, marks);
    m_marks = marks;
}

const LedgerStorage::Entries& FileLedgerStorage::entries()
{
    if (!m_entries) {
        try {
            m_entries = load();
        } catch (...) {
            m_entries.emplace();
        }
    }
    return *m_entries;
}

const LedgerStorage::Marks& FileLedgerStorage::marks()
{
    if (!m_marks) {
        try {
            m_marks = loadMarks();
        } catch (...) {
            m_marks.emplace();
        }
    }
    return *m_marks;
}

std::optional<LedgerEntry> FileLedgerStorage::answer(const QString& jobId)
{
    const auto entry = entries().constFind(jobId);
    if (entry == entries().constEnd())
        return std::nullopt;
    return *entry;
}

qsizetype FileLedgerStorage::answerCount()
{
    return entries().size();
}

// Each change is made on a copy and kept once its file is written, so a failed write changes nothing.
JobResult FileLedgerStorage::recordAnswer(const QString& jobId, const LedgerEntry& entry)
{
    JobResult answer = entry.result;
    if (const auto stored = entries().constFind(jobId); stored != entries().constEnd()) {
        answer = stored->result;
    } else {
        Entries changed = entries();
        changed.insert(jobId, entry);
        save(changed);
    }
    if (marks().contains(jobId)) {
        Marks changed = marks();
        changed.remove(jobId);
        saveMarks(changed);
    }
    return answer;
}

void FileLedgerStorage::putMark(const QString& jobId, const LedgerMark& mark)
{
    Marks changed = marks();
    changed.insert(jobId, mark);
    saveMarks(changed);
}

std::optional<double> FileLedgerStorage::nthLatestExpiry(qsizetype n)
{
    return nthLatestExpiryIn(entries(), n);
}

void FileLedgerStorage::prune(double beforeMs)
{
    if (Entries changed = entries(); dropBefore(changed, beforeMs))
        save(changed);
    if (Marks changed = marks(); dropBefore(changed, beforeMs))
        saveMarks(changed);
}

} // namespace tandrel
