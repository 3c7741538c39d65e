/*
 * Checks how a WalletPurchase is made from reported texts and how it is turned into JSON and back.
 * Building one from a report cleans the texts and reads the amount, while reading one from JSON
 * takes the stored values as they are.
 */
#include "DeviceBridge/Wallet/WalletPurchase.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

// Has 123 milliseconds, so the trip through JSON seconds must keep the fraction.
const QDateTime when = QDateTime::fromMSecsSinceEpoch(1714550400123, Qt::UTC);

TEST(WalletPurchaseTest, CleansEachTextAndCutsItInPerceivedCharacters)
{
    struct Case {
        const char* name;
        QString text;
        int limit;
        QString expected;
    } const cases[] = {
        { "a tab between words, a trailing blank", QStringLiteral("Cafe\tNero "), 200, QStringLiteral("Cafe Nero") },
        { "line breaks and other control characters", QStringLiteral("\nA\r\nB\u0007"), 200, QStringLiteral("A  B") },
        { "250 characters keep 200", QString(250, u'x'), 200, QString(200, u'x') },
        { "a cut may end in a blank", QStringLiteral("abc def"), 4, QStringLiteral("abc ") },
        { "an accent with its mark is one character", QStringLiteral("e\u0301e\u0301e"), 2, QStringLiteral("e\u0301e\u0301") },
    };
    // Each control character turns into one blank, so "\r\n" leaves two. The ends are trimmed
    // before the cut, not after, which is why "abc def" cut to 4 keeps its last blank. The limit
    // counts visible characters: two accented letters fill a limit of 2 with four code units.
    for (const Case& c : cases)
        EXPECT_EQ(WalletPurchase::clean(c.text, c.limit), c.expected) << c.name;
}

TEST(WalletPurchaseTest, MadeFromAReportItCutsEveryTextAndReadsTheCleanedAmount)
{
    const WalletPurchase purchase(QStringLiteral(" id\t"), when, QString(250, u'm'), QStringLiteral("\t€12,50 "),
        QString(120, u'c'), QString(201, u'n'));
    EXPECT_EQ(purchase.id, QStringLiteral(" id\t")) << "the id is stored unchanged";
    EXPECT_EQ(purchase.date, when);
    EXPECT_EQ(purchase.merchant.size(), 200);
    // The tab and the trailing blank are gone before the amount is parsed, so the stored text and
    // the parsed number come from the same string.
    EXPECT_EQ(purchase.amountText, QStringLiteral("€12,50"));
    EXPECT_EQ(purchase.amount, 12.5);
    EXPECT_EQ(purchase.currency, QStringLiteral("€"));
    EXPECT_EQ(purchase.card.size(), 100);
    EXPECT_EQ(purchase.name.size(), 200);
}

TEST(WalletPurchaseTest, ItsFileFormKeepsStoredValuesAndLeavesOutWhatIsAbsent)
{
    WalletPurchase purchase(QStringLiteral("p1"), when, QStringLiteral("Shop"), QStringLiteral("Free"),
        QStringLiteral("Visa"), QString());
    const JSONValue json = purchase.toJSON();
    EXPECT_FALSE(json.find(QStringLiteral("amount")));
    EXPECT_EQ(json[QStringLiteral("currency")], JSONValue("Free"));
    EXPECT_EQ(json[QStringLiteral("date")], JSONValue(1714550400.123));
    // Holds although amount is absent: a missing amount or currency reads back as none.
    EXPECT_EQ(WalletPurchase::fromJSON(json), purchase);

    // Stored values win over what the amount text would give.
    const JSONValue stored = JSONValue::parse(QByteArrayLiteral(
        R"({"name":"","card":"Visa","extra":1,"amountText":"€12,50","amount":3,"merchant":"Shop","date":0.5,"id":"x"})"));
    // The amount text would give 12.5 and "€", but the stored 3 and the absent currency stand. The
    // unknown key is ignored, and a date of 0.5 seconds becomes 500 ms.
    const WalletPurchase read = WalletPurchase::fromJSON(stored);
    EXPECT_EQ(read.amount, 3);
    EXPECT_EQ(read.currency, std::nullopt);
    EXPECT_EQ(read.date, QDateTime::fromMSecsSinceEpoch(500, Qt::UTC));

    for (const char* key : { "id", "date", "merchant", "amountText", "card", "name" }) {
        // A fresh copy each time, so exactly one key is missing. These six are required even when
        // their text is empty, as the empty name above shows.
        JSONValue missing = json;
        missing.object()->erase(QString::fromUtf8(key));
        EXPECT_THROW(WalletPurchase::fromJSON(missing), DecodingError) << key;
    }
}

} // namespace
