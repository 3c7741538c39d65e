#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Wallet/WalletLedgerStorage.h"
#include "DeviceBridge/Wallet/WalletPurchase.h"

#include <QDateTime>
#include <QMutex>

#include <memory>
#include <optional>
#include <vector>

namespace tandrel {

class Args;

// The Apple Pay purchases reported on this device since the log started, kept in its storage only:
// every operation reads the log again, so two ledgers over one file agree. One lock makes a record
// whole: read, add, write.
class WalletLedger {
public:
    static constexpr int maxPurchases = 10000;
    static constexpr int maxAnswer = 500;
    static constexpr int maxDays = 400;
    static constexpr int sameReportSeconds = 5;

    explicit WalletLedger(std::shared_ptr<WalletLedgerStorage> storage);

    // False when the purchase is a second report of one already logged (same texts, dated less than
    // five seconds apart). Throws the storage's failure, leaving the log as it was.
    bool record(const WalletPurchase& purchase);
    qsizetype count();
    std::optional<QDateTime> startedAt();
    // The newest date in the log.
    std::optional<QDateTime> lastRecorded();
    void eraseAll();

    // The answer to a job that asks for the logged purchases. Throws ExecutorError for a range it will not cover.
    JSONValue answer(const Args& args, const QDateTime& now);

    // The stored document: purchases oldest first.
    struct File {
        std::optional<QDateTime> startedAt;
        std::vector<WalletPurchase> purchases;

        JSONValue toJSON() const;
        static File fromJSON(const JSONValue& value);
    };

private:
    struct Read {
        File file;
        // Why stored bytes could not be used; empty when they could or nothing was stored.
        QString unusable;
    };
    Read read();

    std::shared_ptr<WalletLedgerStorage> m_storage;
    QMutex m_lock;
};

} // namespace tandrel
