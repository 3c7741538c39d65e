// Recording one purchase into a full log of 10 000, beside the floor: reading that file, decoding it
// with the JSON reader, writing it back with the JSON writer and replacing it durably. A record does
// that and little more, so the target is within 2.5x of the floor. It fails when the scan or the sort
// goes quadratic. Normalising every stored text for each record (the merchants carry accents and other
// scripts) costs more, but on this machine less than the durable replace, so the target alone does
// not catch it: compare the record figure between runs. Every record lands in the middle of the log,
// beside a purchase with the same merchant and amount on another card three seconds away, so the
// texts are compared there, the insert is not an append, and the oldest purchase is dropped; the run
// stops if a record is refused or the log is not full, since either would time a shortcut. Floor and
// record run in interleaved rounds. Exits 1 past the bound; try a `usleep(20000)` in
// `WalletLedger::record` to see it.

#include "DeviceBridge/Files/PrivateFile.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Wallet/FileWalletStorage.h"
#include "DeviceBridge/Wallet/WalletLedger.h"
#include "bench/Interleaved.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace tandrel;

const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
constexpr qint64 spacingMs = 60'000;

WalletPurchase purchase(int i, qint64 atMs, const QString& card)
{
    return WalletPurchase(QStringLiteral("id-%1").arg(i), base.addMSecs(atMs),
        QStringLiteral("Caf\u00e9 Z\u00fcrich \u5317\u4eac %1").arg(i % 700), QStringLiteral("%1,50 \u20ac").arg(i % 90),
        card, QStringLiteral("Cre\u0300me br\u00fbl\u00e9e"));
}

[[noreturn]] void stop(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
}

} // namespace

int main()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wallet.json"));
    const QString floorPath = folder.filePath(QStringLiteral("floor.json"));
    WalletLedger::File full;
    full.startedAt = base;
    for (int i = 0; i < WalletLedger::maxPurchases; ++i)
        full.purchases.push_back(purchase(i, qint64(i) * spacingMs, QStringLiteral("Visa")));
    PrivateFile::write(path, JSCompatibleJSON::utf8(full.toJSON()));
    WalletLedger ledger(std::make_shared<FileWalletStorage>(path));

    constexpr int perRound = 5;
    int next = 0;
    const bool holds = bench::compare({ "wallet record into a full log / read, decode, write, replace", 2.5, 9 },
        [&] {
            // Into the middle of what is kept: the oldest go one by one as the records come.
            for (int round = 0; round < perRound; ++round) {
                const int i = next++;
                const qint64 at = qint64(WalletLedger::maxPurchases / 2 + i) * spacingMs + 3'000;
                if (!ledger.record(purchase(WalletLedger::maxPurchases / 2 + i, at, QStringLiteral("Amex"))))
                    stop("a record was refused as a second report");
            }
        },
        [&] {
            for (int round = 0; round < perRound; ++round) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    stop("the log cannot be read");
                const JSONValue document = JSONValue::parse(file.readAll());
                PrivateFile::write(floorPath, JSCompatibleJSON::utf8(document));
            }
        }).holds;
    if (ledger.count() != WalletLedger::maxPurchases)
        stop("the log is not full");
    return holds ? 0 : 1;
}
