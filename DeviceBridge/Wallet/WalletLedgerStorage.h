#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tandrel {

// The bytes behind a purchase log. A store tells "nothing stored" from "stored but unreadable", so
// the log never writes over bytes it could not read without first setting them aside.
class WalletLedgerStorage {
public:
    struct Loaded {
        // None when nothing is stored or what is stored cannot be read.
        std::optional<QByteArray> bytes;
        // Why what is stored cannot be read; empty when it could, or when nothing is stored.
        QString unreadable;
    };

    virtual ~WalletLedgerStorage() = default;

    virtual Loaded load() = 0;
    // Replaces the stored bytes; throws on failure, leaving them as they were.
    virtual void save(const QByteArray& bytes) = 0;
    // Removes the stored bytes; nothing stored is no failure. Throws on failure.
    virtual void erase() = 0;
    // Keeps what is stored out of the way of the next save, saying why it could not be used.
    // Throws when it cannot, so that the save does not destroy it.
    virtual void setAside(const QString& reason) = 0;
};

} // namespace tandrel
