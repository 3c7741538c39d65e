/*
 * Checks the JSON answer that WalletLedger builds from its stored purchases for a request's
 * arguments. Each test fills a Fixture, whose purchases go straight into memory storage as one
 * log, then asks the ledger for an answer at a fixed `now`. The tests cover the date range, the
 * filters, the list limit, the grouping by merchant and currency, and the replies for bad ranges
 * and unusable logs. Small helpers build purchases and arguments and pick values out of the
 * answer.
 */
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Wallet/MemoryWalletStorage.h"
#include "DeviceBridge/Wallet/WalletLedger.h"
#include "DeviceBridge/Wallet/WalletWords.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tandrel;

namespace {

// The half second is there to show that dates in the answer are written in whole seconds, while
// comparisons still use the full value.
const QDateTime now = QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0, 500), Qt::UTC);
constexpr qint64 hour = 3'600'000;

// Every purchase gets the same id, so the counts below show that the answer doesn't merge
// purchases by id.
WalletPurchase at(const QDateTime& date, const QString& merchant = QStringLiteral("Shop"),
    const QString& amountText = QStringLiteral("1.00 USD"), const QString& card = QStringLiteral("Visa"))
{
    return WalletPurchase(QStringLiteral("id"), date, merchant, amountText, card, QString());
}

Args args(std::initializer_list<std::pair<QString, JSONValue>> pairs)
{
    return Args(*JSONValue::object(pairs).object());
}

// A ledger in memory holding the given purchases, started at the oldest of them. The log is
// written whole, as recording hundreds one by one would rewrite it each time.
struct Fixture {
    // Shared with the ledger so that a test can change the stored bytes behind it. It must be
    // declared before `ledger`, because members are initialised in declaration order and the
    // ledger is built from it.
    std::shared_ptr<MemoryWalletStorage> storage = std::make_shared<MemoryWalletStorage>();
    WalletLedger ledger { storage };

    explicit Fixture(std::vector<WalletPurchase> purchases = {})
    {
        if (purchases.empty())
            return;
        WalletLedger::File file;
        // Sorting comes first because the oldest date, now at the front, becomes the start of the
        // log. The sort is stable, so purchases with equal dates keep the order the test gave
        // them.
        std::stable_sort(purchases.begin(), purchases.end(), [](auto& a, auto& b) { return a.date < b.date; });
        // Has to be read before the vector is moved from on the next line.
        file.startedAt = purchases.front().date;
        file.purchases = std::move(purchases);
        storage->save(JSCompatibleJSON::utf8(file.toJSON()));
    }
    JSONValue answer(const Args& arguments = Args(JSONObject {})) { return ledger.answer(arguments, now); }
};

// Gives -1 when the key is missing or its value is no number, so a wrong answer shows up as a
// failed comparison instead of a crash.
double number(const JSONValue& value, const char* key)
{
    return value[QString::fromUtf8(key)].value_or(JSONValue()).doubleValue().value_or(-1);
}

// Needs an answer that holds a "purchases" array; the set-up answer has none, and the dereference
// is unchecked.
std::size_t listed(const JSONValue& answer)
{
    return (*answer[QStringLiteral("purchases")]).array()->size();
}

// Passes only if the ledger throws an ExecutorError equal to one with this message and the
// `failed` code. An answer without an error is recorded as a failure, and another type of
// exception ends the calling test.
void expectFailure(WalletLedger& ledger, const Args& arguments, const QString& message)
{
    try {
        ledger.answer(arguments, now);
        ADD_FAILURE() << "no error for " << message.toStdString();
    } catch (const ExecutorError& error) {
        EXPECT_EQ(error, ExecutorError(message, ErrorCode::failed));
    }
}

TEST(WalletLedgerAnswerTest, WithoutArgumentsCoversTheLastThirtyDaysUpToNow)
{
    std::vector<WalletPurchase> purchases;
    // Days 59, 56 and so on down to 2, each an hour earlier than `now`. Days 29 to 2 fall inside
    // the thirty days, which makes ten; day 32 is the nearest one outside.
    for (int day = 59; day >= 0; day -= 3)
        purchases.push_back(at(now.addDays(-day).addMSecs(-hour), QStringLiteral("Day %1").arg(day)));
    // Lies exactly on the start of the range and is the eleventh match, so the start is inclusive.
    // It is added out of order and relies on the fixture's sort.
    purchases.push_back(at(now.addDays(-30), QStringLiteral("Exactly 30 days")));
    Fixture fixture(purchases);
    const JSONValue answer = fixture.answer();
    EXPECT_EQ(number(answer, "count"), 11) << JSCompatibleJSON::stringify(answer).toStdString();
    EXPECT_EQ(answer[QStringLiteral("range")],
        JSONValue::object({ { "start", "2024-05-02T12:00:00Z" }, { "end", "2024-06-01T12:00:00Z" } }));
    // The oldest purchase, day 59, sets this: 59 days and one hour before noon on 1 June.
    EXPECT_EQ(answer[QStringLiteral("logging_since")], JSONValue("2024-04-03T11:00:00Z"));
    EXPECT_FALSE(answer.find(QStringLiteral("note"))) << "the range starts after the log";
}

TEST(WalletLedgerAnswerTest, RefusesABackwardOrTooLongRangeEvenBeforeTheLogStarted)
{
    // The range is checked before the ledger looks at whether the log has started; otherwise these
    // requests would get the set-up answer instead of an error.
    Fixture empty;
    const QString tooLong = QStringLiteral("One request covers at most 400 days.");
    expectFailure(empty.ledger, args({ { "start", "2024-05-02T00:00:00Z" }, { "end", "2024-05-01T00:00:00Z" } }),
        QStringLiteral("\"end\" must be after \"start\"."));
    // 27 April 2023 to 31 May 2024 is 400 days: 366 to the next 27 April, as February 2024 has 29
    // days, and 34 more. This request is one day over and the next one a single millisecond.
    expectFailure(empty.ledger, args({ { "start", "2023-04-27" }, { "end", "2024-06-01" } }), tooLong);
    expectFailure(empty.ledger, args({ { "start", "2023-04-27" }, { "end", "2024-05-31T00:00:00.001Z" } }), tooLong);

    Fixture fixture({ at(QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC)),
        at(QDateTime(QDate(2024, 5, 1), QTime(9, 0, 1), Qt::UTC), QStringLiteral("A second later")) });
    // Equal bounds are accepted and both are inclusive, so the purchase at 09:00:00 matches and
    // the one at 09:00:01 doesn't.
    const JSONValue same = fixture.answer(args({ { "start", "2024-05-01T09:00:00Z" }, { "end", "2024-05-01T09:00:00Z" } }));
    EXPECT_EQ(number(same, "count"), 1) << "only the purchase at that moment";
    const JSONValue exactly = fixture.answer(args({ { "start", "2023-04-27" }, { "end", "2024-05-31" } }));
    EXPECT_EQ(number(exactly, "count"), 2) << "exactly 400 days";
}

TEST(WalletLedgerAnswerTest, TheLimitIsAWholeNumberFromOneToFiveHundred)
{
    std::vector<WalletPurchase> purchases;
    // One purchase a minute reaches back ten hours, well inside the default range, so all 600
    // match and just the limit decides how many are listed.
    for (int i = 0; i < 600; ++i)
        purchases.push_back(at(now.addSecs(-60 * (i + 1)), QStringLiteral("Shop %1").arg(i)));
    Fixture fixture(purchases);
    struct Case {
        const char* name;
        JSONValue limit;
        std::size_t listed;
    } const cases[] = {
        { "zero", 0, 1 },
        { "negative", -5, 1 },
        { "too many", 10000, 500 },
        { "a fraction", 2.9, 2 },
        { "a text", "50", 100 },
        { "beyond 64 bits", 1e30, 500 },
    };
    // Numbers are cut to a whole number and held between 1 and 500: 2.9 gives 2, -5 gives 1 and
    // 1e30 gives 500. A text is not converted, so "50" falls back to the default of 100. The count
    // stays at 600 whatever the limit, and `truncated` tells the caller that the list is shorter.
    for (const Case& c : cases) {
        const JSONValue answer = fixture.answer(args({ { "limit", c.limit } }));
        EXPECT_EQ(listed(answer), c.listed) << c.name;
        EXPECT_EQ(number(answer, "count"), 600) << c.name;
        EXPECT_EQ(answer[QStringLiteral("truncated")], JSONValue(true)) << c.name;
    }
}

TEST(WalletLedgerAnswerTest, FiltersIgnoreCaseButMerchantsStayTheirOwnGroups)
{
    Fixture fixture({ at(now.addSecs(-300), QStringLiteral("Cafe Nero")), at(now.addSecs(-200), QStringLiteral("The cafe")),
        at(now.addSecs(-100), QStringLiteral("Bakery"), QStringLiteral("2 USD"), QStringLiteral("Amex Gold")) });
    // The filter matches anywhere in the name, so "CAFE" finds "Cafe Nero" as well as "The cafe".
    // With one purchase each, the two groups are ordered by name.
    const JSONValue cafes = fixture.answer(args({ { "merchant", "CAFE" } }));
    EXPECT_EQ(number(cafes, "count"), 2);
    EXPECT_EQ(cafes[QStringLiteral("merchants")],
        JSONValue::array({
            JSONValue::object({ { "merchant", "Cafe Nero" }, { "purchases", 1 },
                { "totals", JSONValue::array({ JSONValue::object({ { "currency", "USD" }, { "amount", 1 }, { "purchases", 1 } }) }) } }),
            JSONValue::object({ { "merchant", "The cafe" }, { "purchases", 1 },
                { "totals", JSONValue::array({ JSONValue::object({ { "currency", "USD" }, { "amount", 1 }, { "purchases", 1 } }) }) } }),
        }));
    EXPECT_EQ(number(fixture.answer(args({ { "card", "amex" } })), "count"), 1);
    EXPECT_EQ(number(fixture.answer(args({ { "card", "" } })), "count"), 3) << "an empty filter keeps every purchase";
    EXPECT_EQ(number(fixture.answer(args({ { "merchant", 5 } })), "count"), 3) << "a number is no filter";
}

TEST(WalletLedgerAnswerTest, ListsTwentyFiveMerchantsMostPurchasesFirstThenByName)
{
    std::vector<WalletPurchase> purchases;
    qint64 second = 0;
    for (int i = 0; i < 30; ++i) {
        // Shops 03 and 07 get three purchases and the others one, 34 in all, ten seconds apart
        // within the last hour.
        const int times = i == 7 || i == 3 ? 3 : 1;
        for (int n = 0; n < times; ++n)
            purchases.push_back(at(now.addSecs(-3600 + 10 * second++), QStringLiteral("Shop %1").arg(i, 2, 10, QChar(u'0'))));
    }
    Fixture fixture(purchases);
    const JSONArray merchants = *fixture.answer()[QStringLiteral("merchants")]->array();
    ASSERT_EQ(merchants.size(), 25u);
    EXPECT_EQ(merchants[0][QStringLiteral("merchant")], JSONValue("Shop 03"));
    // Shops 03 and 07 tie at three purchases, so the name decides between them. The
    // single-purchase shops follow from 00, skipping those two, which puts Shop 24 at index 24 and
    // leaves out 25 to 29. The two-digit names make text order agree with number order.
    EXPECT_EQ(merchants[1][QStringLiteral("merchant")], JSONValue("Shop 07"));
    EXPECT_EQ(number(merchants[1], "purchases"), 3);
    EXPECT_EQ(merchants[2][QStringLiteral("merchant")], JSONValue("Shop 00"));
    EXPECT_EQ(merchants[24][QStringLiteral("merchant")], JSONValue("Shop 24"));
}

TEST(WalletLedgerAnswerTest, ListsTheNewestHundredOfManyMatches)
{
    std::vector<WalletPurchase> purchases;
    // A higher number is a later purchase, so the hundred newest run from Shop 149 down to Shop
    // 50.
    for (int i = 0; i < 150; ++i)
        purchases.push_back(at(now.addSecs(-86400 + 60 * i), QStringLiteral("Shop %1").arg(i)));
    Fixture fixture(purchases);
    const JSONValue answer = fixture.answer();
    EXPECT_EQ(number(answer, "count"), 150);
    ASSERT_EQ(listed(answer), 100u);
    EXPECT_EQ(answer[QStringLiteral("truncated")], JSONValue(true));
    const JSONArray list = *answer[QStringLiteral("purchases")]->array();
    EXPECT_EQ(list[0][QStringLiteral("merchant")], JSONValue("Shop 149"));
    EXPECT_EQ(list[99][QStringLiteral("merchant")], JSONValue("Shop 50"));
    EXPECT_EQ(list[0],
        JSONValue::object({ { "date", Args::iso(now.addSecs(-86400 + 60 * 149)) }, { "merchant", "Shop 149" },
            { "amount_text", "1.00 USD" }, { "card", "Visa" }, { "amount", 1 }, { "currency", "USD" } }));
}

TEST(WalletLedgerAnswerTest, TotalsByCurrencyNoCurrencyFirstAndAmountsNotRead)
{
    // Covers a dot decimal, a comma decimal, a sign before the number, a number without currency
    // and a text without a number. The two EUR amounts must add up to 20 although their decimal
    // marks differ.
    Fixture fixture({ at(now.addSecs(-60), QStringLiteral("A"), QStringLiteral("19.99 EUR")),
        at(now.addSecs(-50), QStringLiteral("B"), QStringLiteral("0,01 EUR")),
        at(now.addSecs(-40), QStringLiteral("C"), QStringLiteral("$3.50")),
        at(now.addSecs(-30), QStringLiteral("D"), QStringLiteral("7")),
        at(now.addSecs(-20), QStringLiteral("E"), QStringLiteral("Free")) });
    const JSONValue answer = fixture.answer();
    // Null sorts before the texts, and "$" before "EUR". "Free" appears in no total, not even as a
    // currency; it is counted in `amounts_not_read` instead.
    EXPECT_EQ(answer[QStringLiteral("totals")],
        JSONValue::array({
            JSONValue::object({ { "currency", jsonNull }, { "amount", 7 }, { "purchases", 1 } }),
            JSONValue::object({ { "currency", "$" }, { "amount", 3.5 }, { "purchases", 1 } }),
            JSONValue::object({ { "currency", "EUR" }, { "amount", 20 }, { "purchases", 2 } }),
        }));
    EXPECT_EQ(number(answer, "amounts_not_read"), 1);
    EXPECT_EQ(answer[QStringLiteral("truncated")], JSONValue(false));
    EXPECT_EQ(answer[QStringLiteral("covers")], JSONValue(WalletWords::covers));

    // With every amount readable the key is left out rather than set to 0.
    Fixture readable({ at(now.addSecs(-60)) });
    EXPECT_FALSE(readable.answer().find(QStringLiteral("amounts_not_read")));
}

TEST(WalletLedgerAnswerTest, ARequestFromBeforeTheLogStartedCarriesTheNote)
{
    // The 250 milliseconds must not appear in the note or in `logging_since`.
    Fixture fixture({ at(QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15, 250), Qt::UTC)) });
    const JSONValue answer = fixture.answer(args({ { "start", "2024-04-01" } }));
    EXPECT_EQ(answer[QStringLiteral("note")],
        JSONValue("The log starts 2024-05-01T08:30:15Z; nothing before that was recorded."));
    EXPECT_EQ(answer[QStringLiteral("logging_since")], JSONValue("2024-05-01T08:30:15Z"));
}

TEST(WalletLedgerAnswerTest, AnUnstartedOrUnreadableLogAnswersWithTheSetUpText)
{
    const JSONValue notSetUp = JSONValue::object({
        { "set_up", false },
        { "how_to_set_up",
            u"The purchase log is empty: nothing has been recorded on this iPhone yet. To start it, the user opens "
            u"Settings in the Tandrel app, Wallet, and follows the steps to make the Shortcuts automation (Shortcuts, "
            u"Automation, New, Wallet, pick the cards, Run Immediately, then add Tandrel's Record Card Purchase "
            u"action). Purchases made before that can't be added." },
        { "covers",
            u"Only Apple Pay purchases that the user's Shortcuts automation saw on this iPhone, after it was set "
            u"up. Not card statements, not other cards or devices, not refunds or bank activity." },
    });
    Fixture empty;
    EXPECT_EQ(empty.answer(), notSetUp);
    // Replaces the stored bytes after the ledger was built and has already answered, so the second
    // check relies on the ledger reading its storage again. Bytes it can't decode get the same
    // answer as no log, not an error.
    empty.storage->save("garbage");
    EXPECT_EQ(empty.answer(), notSetUp);
}

} // namespace
