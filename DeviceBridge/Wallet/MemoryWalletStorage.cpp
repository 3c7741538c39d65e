/*
 * Holds the log's bytes in an optional, where no value means no log, and takes the lock in each
 * method, so a caller gets a copy that later saves do not change.
 */
#include "DeviceBridge/Wallet/MemoryWalletStorage.h"

#include <QMutexLocker>

namespace tandrel {

WalletLedgerStorage::Loaded MemoryWalletStorage::load()
{
    const QMutexLocker locker(&m_lock);
    return { m_bytes, {} };
}

void MemoryWalletStorage::save(const QByteArray& bytes)
{
    const QMutexLocker locker(&m_lock);
    m_bytes = bytes;
}

void MemoryWalletStorage::erase()
{
    const QMutexLocker locker(&m_lock);
    m_bytes.reset();
}

void MemoryWalletStorage::setAside(const QString&)
{
    const QMutexLocker locker(&m_lock);
    // The bytes move out, so the next load finds no log; with nothing stored, what was set aside
    // earlier is kept.
    if (m_bytes)
        m_setAside = std::exchange(m_bytes, std::nullopt);
}

std::optional<QByteArray> MemoryWalletStorage::setAsideBytes() const
{
    const QMutexLocker locker(&m_lock);
    return m_setAside;
}

} // namespace tandrel
