/*
 * Keeps the log's bytes in one file and tells a log that does not exist yet from one that exists
 * but cannot be read, since the ledger sets aside only the second.
 */
#include "DeviceBridge/Wallet/FileWalletStorage.h"

#include "DeviceBridge/Files/PrivateFile.h"

#include <QFile>
#include <QFileInfo>

namespace tandrel {

namespace {

const QString logFile = QStringLiteral("the purchase log file");

} // namespace

FileWalletStorage::FileWalletStorage(QString path)
    : m_path(std::move(path))
{
}

WalletLedgerStorage::Loaded FileWalletStorage::load()
{
    const QFileInfo info(m_path);
    // No bytes and no reason: a missing file counts as an empty log, not as a failure.
    if (!info.exists())
        return {};
    if (!info.isFile())
        return { std::nullopt, QStringLiteral("not a file") };
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return { std::nullopt, file.errorString() };
    QByteArray bytes = file.readAll();
    // A read that breaks off can still return the bytes it got, so the error is checked before
    // they are used.
    if (file.error() != QFileDevice::NoError)
        return { std::nullopt, file.errorString() };
    return { std::move(bytes), {} };
}

void FileWalletStorage::save(const QByteArray& bytes)
{
    PrivateFile::write(m_path, bytes);
}

void FileWalletStorage::erase()
{
    QFile file(m_path);
    // A file that is already gone counts as erased.
    if (!QFileInfo::exists(m_path) || file.remove())
        return;
    throw PrivateFile::Error(QStringLiteral("cannot remove %1: %2").arg(m_path, file.errorString()), file.errorString());
}

void FileWalletStorage::setAside(const QString& reason)
{
    if (!QFileInfo::exists(m_path))
        return;
    // Throwing here stops a caller that would save next from replacing the unusable file.
    if (!PrivateFile::setAside(m_path, logFile, reason))
        throw PrivateFile::Error(QStringLiteral("cannot set aside %1").arg(m_path), reason);
}

} // namespace tandrel
