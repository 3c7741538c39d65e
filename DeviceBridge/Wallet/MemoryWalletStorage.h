#pragma once

#include "DeviceBridge/Wallet/WalletLedgerStorage.h"

#include <QMutex>

namespace tandrel {

// Bytes in memory behind a lock of their own. Never fails.
class MemoryWalletStorage : public WalletLedgerStorage {
public:
    Loaded load() override;
    void save(const QByteArray& bytes) override;
    void erase() override;
    void setAside(const QString& reason) override;

    // What was last set aside, if anything.
    std::optional<QByteArray> setAsideBytes() const;

private:
    mutable QMutex m_lock;
    std::optional<QByteArray> m_bytes;
    std::optional<QByteArray> m_setAside;
};

} // namespace tandrel
