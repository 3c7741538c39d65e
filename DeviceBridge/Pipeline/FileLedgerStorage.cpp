#include "DeviceBridge/Pipeline/FileLedgerStorage.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>

#include <stdexcept>

namespace tandrel {

namespace {

constexpr auto privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

class StorageError : public std::runtime_error {
public:
    explicit StorageError(const QString& message) : std::runtime_error(message.toStdString()) { }
};

void setAside(const QString& path)
{
    const QString aside = FileLedgerStorage::setAsidePath(path);
    QFile::remove(aside);
    if (QFile::copy(path, aside)) {
        QFile::setPermissions(aside, privateFile);
        qWarning("Tandrel: the job ledger file %s could not be read; it was copied to %s and the ledger starts without it.",
                 qUtf8Printable(path), qUtf8Printable(aside));
    } else {
        qWarning("Tandrel: the job ledger file %s could not be read, nor copied aside; the ledger starts without it.",
                 qUtf8Printable(path));
    }
}

// The records of one file by job id; none when the file does not exist.
template <typename Record>
QHash<QString, Record> readRecords(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw StorageError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    const QByteArray content = file.readAll();
    if (content.trimmed().isEmpty())
        return {}; // nothing to lose: the next write replaces it
    try {
        const JSONValue document = JSONValue::parse(QByteArrayView(content));
        const JSONObject* members = document.object();
        if (!members)
            throw DecodingError(QStringLiteral("the ledger file is not a JSON object"));
        QHash<QString, Record> records;
        records.reserve(qsizetype(members->size()));
        for (const auto& [jobId, value] : *members)
            records.insert(jobId, Record::fromJSON(value));
        return records;
    } catch (const DecodingError&) {
        setAside(path);
        throw;
    }
}

template <typename Record>
void writeRecords(const QString& path, const QHash<QString, Record>& records)
{
    JSONObject members;
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        members.emplace(it.key(), it.value().toJSON());
    FileLedgerStorage::writeDurably(path, JSCompatibleJSON::utf8(JSONValue(std::move(members))));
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

QString FileLedgerStorage::setAsidePath(const QString& path)
{
    return path + QStringLiteral(".corrupt");
}

void FileLedgerStorage::writeDurably(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw StorageError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    file.setPermissions(privateFile);
    if (file.write(content) != content.size() || !file.commit())
        throw StorageError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

LedgerStorage::Entries FileLedgerStorage::load()
{
    return readRecords<LedgerEntry>(m_path);
}

void FileLedgerStorage::save(const Entries& entries)
{
    writeRecords(m_path, entries);
}

LedgerStorage::Marks FileLedgerStorage::loadMarks()
{
    return readRecords<LedgerMark>(m_marksPath);
}

void FileLedgerStorage::saveMarks(const Marks& marks)
{
    writeRecords(m_marksPath, marks);
}

} // namespace tandrel
