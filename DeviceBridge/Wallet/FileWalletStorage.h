#pragma once

#include "DeviceBridge/Wallet/WalletLedgerStorage.h"

#include <QString>

namespace tandrel {

// The log as one private file, replaced whole and durably (mode 0600). A file that cannot be used
// is set aside under the private file's set-aside name.
class FileWalletStorage : public WalletLedgerStorage {
public:
    explicit FileWalletStorage(QString path);

    Loaded load() override;
    void save(const QByteArray& bytes) override;
    void erase() override;
    void setAside(const QString& reason) override;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace tandrel
