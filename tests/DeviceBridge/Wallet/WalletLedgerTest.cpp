/*
 * Checks how WalletLedger records purchases and what it leaves in storage. A record passes the
 * duplicate rule, takes its place by date, may push out the oldest entry, and is then saved as one
 * JSON document. Most tests use memory storage; those about the file itself, its permissions,
 * erasing and concurrent writes use a file in a temporary folder. Several change the storage
 * behind a live ledger, which works because the ledger reads it again when asked.
 */
#include "DeviceBridge/Wallet/WalletLedger.h"

#include "DeviceBridge/Files/PrivateFile.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Wallet/FileWalletStorage.h"
#include "DeviceBridge/Wallet/MemoryWalletStorage.h"
#include "support/UnopenableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>
#include <thread>

using namespace tandrel;

namespace {

// 08:00 UTC on 1 May 2024. The other times are offsets from it, so a test can state the gap
// between two purchases directly.
const QDateTime base = QDateTime::fromSecsSinceEpoch(1714550400, Qt::UTC);

// The amount text is the same for all, so two purchases differ just by the time, merchant, card or
// id a test passes.
WalletPurchase purchase(qint64 msAfterBase, const QString& merchant = QStringLiteral("Cafe Nero"),
    const QString& card = QStringLiteral("Visa"), const QString& id = QStringLiteral("id"))
{
    return WalletPurchase(id, base.addMSecs(msAfterBase), merchant, QStringLiteral("€4,20"), card, QString());
}

QByteArray contentOf(const QString& path)
{
    // Uses EXPECT because an ASSERT can't be used in a function that returns a value; a file that
    // doesn't open is reported and read as empty.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& content)
{
    // The file is closed when this goes out of scope, so the content is on disk before the caller
    // goes on. A failed ASSERT here leaves this helper alone, not the test that called it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A memory storage whose saves fail.
class RefusingStorage : public MemoryWalletStorage {
public:
    // Loading still works as in the base class, so a ledger on this storage sees an empty log and
    // fails only at the write.
    void save(const QByteArray&) override { throw std::runtime_error("disk full"); }
};

// The window reaches both ways in time and excludes its edge: 4900 ms before or after is a
// duplicate, 5000 ms is not. The id plays no part, since a repeated report may carry a new one,
// while a different card or a different letter case makes it a separate purchase.
TEST(WalletLedgerTest, TheDuplicateRuleDropsASecondReportWithinFiveSeconds)
{
    struct Case {
        const char* name;
        WalletPurchase second;
        bool stored;
    } const cases[] = {
        { "4.9 s later", purchase(4900), false },
        { "4.9 s earlier", purchase(-4900), false },
        { "5.0 s later", purchase(5000), true },
        { "another id", purchase(1000, QStringLiteral("Cafe Nero"), QStringLiteral("Visa"), QStringLiteral("other")),
            false },
        { "another card", purchase(1000, QStringLiteral("Cafe Nero"), QStringLiteral("Amex")), true },
        { "case counts", purchase(1000, QStringLiteral("cafe nero")), true },
    };
    for (const Case& c : cases) {
        // A new ledger for each case, so that a purchase stored by one case can't count as the
        // duplicate of the next.
        WalletLedger ledger(std::make_shared<MemoryWalletStorage>());
        ASSERT_TRUE(ledger.record(purchase(0))) << c.name;
        EXPECT_EQ(ledger.record(c.second), c.stored) << c.name;
        EXPECT_EQ(ledger.count(), c.stored ? 2 : 1) << c.name;
    }
}

TEST(WalletLedgerTest, ComposedAndDecomposedAccentsAreTheSameReport)
{
    WalletLedger ledger(std::make_shared<MemoryWalletStorage>());
    ASSERT_TRUE(ledger.record(purchase(0, QStringLiteral("Caf\u00e9"))));
    // The first name uses one code point for the accented letter and this one a plain e with a
    // combining mark. They must compare equal although the stored strings differ.
    EXPECT_FALSE(ledger.record(purchase(2000, QStringLiteral("Cafe\u0301"))));
    // Every stored purchase is compared, not only the last.
    ASSERT_TRUE(ledger.record(purchase(3000, QStringLiteral("Bakery"))));
    // Four seconds after the first purchase and one second after the bakery, so it is still inside
    // the first one's window.
    EXPECT_FALSE(ledger.record(purchase(4000, QStringLiteral("Caf\u00e9"))));
    EXPECT_EQ(ledger.count(), 2);
}

TEST(WalletLedgerTest, TheFirstPurchaseStartsTheLogAtItsOwnDate)
{
    WalletLedger ledger(std::make_shared<MemoryWalletStorage>());
    EXPECT_EQ(ledger.startedAt(), std::nullopt);
    EXPECT_EQ(ledger.lastRecorded(), std::nullopt);
    ledger.record(purchase(-86'400'000));
    EXPECT_EQ(ledger.startedAt(), base.addDays(-1));
    // Recorded second but dated a day earlier. The start stays with the first recorded purchase,
    // and `lastRecorded` gives the newest date, not the purchase written last.
    ledger.record(purchase(-2 * 86'400'000, QStringLiteral("Earlier")));
    EXPECT_EQ(ledger.startedAt(), base.addDays(-1)) << "a purchase dated before the start does not move it";
    EXPECT_EQ(ledger.lastRecorded(), base.addDays(-1));
}

TEST(WalletLedgerTest, KeepsTheNewestTenThousandSortedAndEqualDatesInTheirOrder)
{
    auto storage = std::make_shared<MemoryWalletStorage>();
    WalletLedger::File full;
    full.startedAt = base;
    // Ten seconds apart, so Shop i is dated i times 10 seconds after `base`. The full log is saved
    // directly to reach the limit without recording the purchases one by one.
    for (int i = 0; i < WalletLedger::maxPurchases; ++i)
        full.purchases.push_back(purchase(qint64(i) * 10'000, QStringLiteral("Shop %1").arg(i)));
    storage->save(JSCompatibleJSON::utf8(full.toJSON()));
    WalletLedger ledger(storage);

    // Parses the bytes in storage, so these checks see what was really written and in which order.
    const auto stored = [&] { return WalletLedger::File::fromJSON(JSONValue::parse(*storage->load().bytes)).purchases; };

    // Dated before all others, the new purchase is itself the oldest and is dropped.
    EXPECT_TRUE(ledger.record(purchase(-10'000, QStringLiteral("Oldest"))));
    EXPECT_EQ(ledger.count(), WalletLedger::maxPurchases);
    EXPECT_EQ(stored().front().merchant, QStringLiteral("Shop 0"));

    // Dated like a stored one, it goes after it, and the oldest goes.
    EXPECT_TRUE(ledger.record(purchase(50'000, QStringLiteral("Same date"))));
    // 50'000 ms is also the date of Shop 5. After Shop 0 is dropped, Shop 1 stands at index 0 and
    // Shop 5 at index 4, and the new purchase follows at index 5.
    const auto kept = stored();
    ASSERT_EQ(kept.size(), std::size_t(WalletLedger::maxPurchases));
    EXPECT_EQ(kept.front().merchant, QStringLiteral("Shop 1"));
    EXPECT_EQ(kept[4].merchant, QStringLiteral("Shop 5"));
    EXPECT_EQ(kept[5].merchant, QStringLiteral("Same date"));
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(), [](auto& a, auto& b) { return a.date < b.date; }));
    EXPECT_EQ(ledger.startedAt(), base) << "dropping the oldest leaves the start alone";
}

TEST(WalletLedgerTest, AFailingSaveStoresNothing)
{
    auto storage = std::make_shared<RefusingStorage>();
    WalletLedger ledger(storage);
    // The storage's exception reaches the caller unchanged. The count and the start must then show
    // no trace of the purchase, so the ledger can't report something that was not saved.
    EXPECT_THROW(ledger.record(purchase(0)), std::runtime_error);
    EXPECT_EQ(ledger.count(), 0);
    EXPECT_EQ(ledger.startedAt(), std::nullopt);
}

TEST(WalletLedgerTest, TheFileIsOnePrivateJSONObjectWithFractionalSeconds)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wallet.json"));
    WalletLedger ledger(std::make_shared<FileWalletStorage>(path));
    // The quarter second has an exact binary form, so the stored seconds can be compared without
    // rounding. "Free" holds no number, which shows that an absent amount is left out instead of
    // written as null.
    ledger.record(WalletPurchase(QStringLiteral("p"), base.addMSecs(250), QStringLiteral("Shop"),
        QStringLiteral("Free"), QStringLiteral("Visa"), QString()));

    const QByteArray bytes = contentOf(path);
    EXPECT_FALSE(bytes.contains('\n'));
    const JSONValue document = JSONValue::parse(bytes);
    EXPECT_EQ(document[QStringLiteral("startedAt")], JSONValue(1714550400.25));
    const JSONValue stored = (*document[QStringLiteral("purchases")]->array())[0];
    EXPECT_EQ(stored[QStringLiteral("date")], JSONValue(1714550400.25));
    EXPECT_FALSE(stored.find(QStringLiteral("amount")));
    EXPECT_EQ(stored[QStringLiteral("currency")], JSONValue("Free"));

    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    // Read and write for the owner and nothing for group or others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Keys in any order, unknown keys ignored, "startedAt" may be missing.
    writeFile(path, R"({"x":[],"purchases":[{"date":5,"name":"","card":"c","amountText":"1","merchant":"m","id":"i"}]})");
    EXPECT_EQ(ledger.count(), 1);
    EXPECT_EQ(ledger.startedAt(), std::nullopt);
    EXPECT_EQ(ledger.lastRecorded(), QDateTime::fromSecsSinceEpoch(5, Qt::UTC));
}

TEST(WalletLedgerTest, EraseAllRemovesTheFileAndTheNextRecordStartsAgain)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wallet.json"));
    WalletLedger ledger(std::make_shared<FileWalletStorage>(path));
    EXPECT_NO_THROW(ledger.eraseAll()) << "no file is no failure";
    ledger.record(purchase(0));
    ledger.eraseAll();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(ledger.startedAt(), std::nullopt);
    ledger.record(purchase(60'000));
    // The start is that of the new purchase, one minute after `base`; nothing of the erased log's
    // start is kept.
    EXPECT_EQ(ledger.startedAt(), base.addSecs(60));
}

// A log that cannot be read or decoded reads as not started, and the next record keeps its bytes
// set aside before writing a log of the new purchase alone.
TEST(WalletLedgerTest, ALogThatCannotBeReadIsSetAsideBeforeTheNextRecord)
{
    for (const bool opens : { true, false }) {
        SCOPED_TRACE(opens ? "not JSON" : "cannot be opened");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("wallet.json"));
        // When the file can't be opened its content is valid JSON, so the failure comes from the
        // opening and not from decoding.
        const QByteArray old = opens ? QByteArray("not json at all") : QByteArray(R"({"purchases":[]})");
        writeFile(path, old);
        WalletLedger ledger(std::make_shared<FileWalletStorage>(path));
        {
            // Lives until the end of this block, so the file is unopenable during the reads and
            // the record, and the hold is gone before the contents are checked below.
            std::optional<test::UnopenableFile> locked;
            if (!opens)
                locked.emplace(path);
            EXPECT_EQ(ledger.count(), 0);
            EXPECT_EQ(ledger.startedAt(), std::nullopt);
            EXPECT_TRUE(ledger.record(purchase(0)));
        }
        // The old bytes must survive unchanged under the set-aside path, while the original path
        // now holds the new purchase alone.
        EXPECT_EQ(contentOf(PrivateFile::setAsidePath(path)), old);
        EXPECT_EQ(ledger.count(), 1);
        EXPECT_EQ(ledger.startedAt(), base);
    }
}

TEST(WalletLedgerTest, TheMemoryStorageKeepsUndecodableBytesInItsSecondSlot)
{
    auto storage = std::make_shared<MemoryWalletStorage>();
    // JSON that breaks off, so parsing fails even though the bytes load normally.
    storage->save("[1,2");
    WalletLedger ledger(storage);
    EXPECT_EQ(ledger.count(), 0);
    EXPECT_EQ(storage->setAsideBytes(), std::nullopt) << "reading alone sets nothing aside";
    ledger.record(purchase(0));
    EXPECT_EQ(storage->setAsideBytes(), QByteArray("[1,2"));
    EXPECT_EQ(ledger.count(), 1);
}

TEST(WalletLedgerTest, TwoThreadsRecordingAtOnceLoseNoPurchase)
{
    QTemporaryDir folder;
    WalletLedger ledger(std::make_shared<FileWalletStorage>(folder.filePath(QStringLiteral("wallet.json"))));
    constexpr int each = 200;
    const auto recordMany = [&](const QString& card) {
        // The purchases of one thread are a minute apart and the threads use different cards, so
        // the duplicate rule drops none. A count below 400 would mean that one thread's read and
        // write overlapped the other's and lost a purchase.
        for (int i = 0; i < each; ++i)
            ledger.record(purchase(qint64(i) * 60'000, QStringLiteral("Shop"), card));
    };
    std::thread first(recordMany, QStringLiteral("Visa"));
    std::thread second(recordMany, QStringLiteral("Amex"));
    first.join();
    second.join();
    EXPECT_EQ(ledger.count(), 2 * each);
}

} // namespace
