/*
 * Keeps a log of purchases in date order and answers questions about it. The log is not cached:
 * every operation but erasing loads and decodes the whole document from the storage, and recording
 * writes it back whole. One lock covers each load, and for recording the whole round from load to
 * save, so two reports cannot overwrite each other. Answers are worked out from a private copy
 * after the lock is released.
 */
#include "DeviceBridge/Wallet/WalletLedger.h"

#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Wallet/WalletAmount.h"
#include "DeviceBridge/Wallet/WalletWords.h"

#include <QMutexLocker>

#include <algorithm>
#include <map>

namespace tandrel {

namespace {

constexpr qint64 msPerDay = 86'400'000;
constexpr qint64 defaultRangeDays = 30;
constexpr qint64 defaultLimit = 100;
constexpr int maxMerchants = 25;

// Text equality in which a composed accented letter equals its decomposed spelling.
bool sameText(const QString& a, const QString& b)
{
    // The plain comparison comes first, so equal texts are not normalised.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Compares the amount as text, not as a parsed number, so reports whose amount could not be read
// can still match. Closeness in time is left to the caller.
bool sameReport(const WalletPurchase& a, const WalletPurchase& b)
{
    return sameText(a.merchant, b.merchant) && sameText(a.amountText, b.amountText) && sameText(a.card, b.card)
        && sameText(a.name, b.name);
}

bool byDate(const WalletPurchase& a, const WalletPurchase& b)
{
    return a.date < b.date;
}

QString iso(const QDateTime& date)
{
    return *Args::iso(date).string();
}

// Sums by currency, the purchases without a currency first (as null); purchases without an amount
// add to none.
JSONValue totals(const std::vector<const WalletPurchase*>& purchases)
{
    struct Total {
        double amount = 0;
        int purchases = 0;
    };
    // An empty key stands for no currency. It sorts before all others, which puts the null entry
    // first.
    std::map<QString, Total> byCurrency;
    for (const WalletPurchase* purchase : purchases) {
        if (!purchase->amount)
            continue;
        Total& total = byCurrency[purchase->currency.value_or(QString())];
        total.amount += *purchase->amount;
        ++total.purchases;
    }
    JSONArray entries;
    for (const auto& [currency, total] : byCurrency) {
        // Rounding the sum clears the residue of binary fractions: 0.1 + 0.2 adds up to slightly
        // more than 0.3 and is reported as 0.3.
        entries.push_back(JSONValue::object({
            { QStringLiteral("currency"), currency.isEmpty() ? JSONValue(jsonNull) : JSONValue(currency) },
            { QStringLiteral("amount"), WalletAmount::cents(total.amount) },
            { QStringLiteral("purchases"), total.purchases },
        }));
    }
    return entries;
}

JSONValue listed(const WalletPurchase& purchase)
{
    JSONObject entry {
        { QStringLiteral("date"), iso(purchase.date) },
        { QStringLiteral("merchant"), purchase.merchant },
        { QStringLiteral("amount_text"), purchase.amountText },
        { QStringLiteral("card"), purchase.card },
    };
    // Amount and currency are left out when they could not be read; the amount text is listed
    // either way.
    insertIfPresent(entry, QStringLiteral("amount"), purchase.amount);
    insertIfPresent(entry, QStringLiteral("currency"), purchase.currency);
    if (!purchase.name.isEmpty())
        entry.emplace(QStringLiteral("name"), purchase.name);
    return entry;
}

JSONValue merchantEntries(const std::vector<const WalletPurchase*>& matching)
{
    // Names are grouped by exact text, so spellings that differ in case are separate merchants,
    // although the merchant filter ignores case.
    std::map<QString, std::vector<const WalletPurchase*>> groups;
    for (const WalletPurchase* purchase : matching)
        groups[purchase->merchant].push_back(purchase);
    // Points at the map's own entries to spare copying the groups, so the map must stay unchanged
    // until the entries are built.
    std::vector<const std::pair<const QString, std::vector<const WalletPurchase*>>*> ordered;
    for (const auto& group : groups)
        ordered.push_back(&group);
    // The map is in name order already, so a stable sort by size breaks ties by name.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const auto* a, const auto* b) { return a->second.size() > b->second.size(); });
    // The cut follows the sort, so the merchants with the most purchases remain, whatever their
    // sums.
    if (ordered.size() > maxMerchants)
        ordered.resize(maxMerchants);
    JSONArray entries;
    for (const auto* group : ordered) {
        entries.push_back(JSONValue::object({
            { QStringLiteral("merchant"), group->first },
            { QStringLiteral("purchases"), qint64(group->second.size()) },
            { QStringLiteral("totals"), totals(group->second) },
        }));
    }
    return entries;
}

// "limit": its whole part, at least 1 and at most the answer's most; a number beyond 64 bits lists
// the most.
qint64 limitOf(const Args& args)
{
    const QString key = QStringLiteral("limit");
    // Asked apart from the integer below, because a missing limit and one too large for an integer
    // lead to different results. With the clamp, 0 or -5 lists one purchase.
    if (!args.number(key))
        return defaultLimit;
    const auto whole = args.integer(key);
    if (!whole)
        return WalletLedger::maxAnswer;
    return std::clamp<qint64>(*whole, 1, WalletLedger::maxAnswer);
}

std::optional<QString> filterOf(const Args& args, const QString& key)
{
    const auto text = args.string(key);
    return text ? std::optional(text->toLower()) : std::nullopt;
}

bool passes(const QString& text, const std::optional<QString>& filter)
{
    // A filter matches anywhere in the text and ignores case, so "caf" finds "Corner Cafe"; an
    // empty filter matches everything.
    return !filter || text.toLower().contains(*filter);
}

} // namespace

WalletLedger::WalletLedger(std::shared_ptr<WalletLedgerStorage> storage)
    : m_storage(std::move(storage))
{
}

JSONValue WalletLedger::File::toJSON() const
{
    JSONArray stored;
    stored.reserve(purchases.size());
    for (const WalletPurchase& purchase : purchases)
        stored.push_back(purchase.toJSON());
    JSONObject document { { QStringLiteral("purchases"), std::move(stored) } };
    // Left out when unset; its absence is what makes answer() report that logging is not set up.
    if (startedAt)
        document.emplace(QStringLiteral("startedAt"), WalletPurchase::secondsSince1970(*startedAt));
    return document;
}

WalletLedger::File WalletLedger::File::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    File file;
    file.purchases = record.required<std::vector<WalletPurchase>>(QStringLiteral("purchases"));
    if (const auto started = record.optional<double>(QStringLiteral("startedAt")))
        file.startedAt = WalletPurchase::dateFromSeconds(*started, QStringLiteral("startedAt"));
    return file;
}

// Takes no lock itself: callers must hold m_lock, and locking it again here would deadlock. A log
// that cannot be loaded or decoded comes back as an empty file with the reason, which record()
// uses to set the old bytes aside. The methods that only read ignore the reason and see an empty
// log.
WalletLedger::Read WalletLedger::read()
{
    WalletLedgerStorage::Loaded loaded = m_storage->load();
    if (!loaded.bytes)
        return { {}, loaded.unreadable };
    try {
        return { File::fromJSON(JSONValue::parse(*loaded.bytes)), {} };
    } catch (const DecodingError& error) {
        return { {}, error.message() };
    }
}

bool WalletLedger::record(const WalletPurchase& purchase)
{
    const QMutexLocker locker(&m_lock);
    auto [file, unusable] = read();

    // Dates first: the texts are compared, and normalised, only for the few reports close in time.
    const qint64 window = qint64(sameReportSeconds) * 1000;
    const qint64 at = purchase.date.toMSecsSinceEpoch();
    for (const WalletPurchase& stored : file.purchases) {
        // The window is open at its end: a report exactly sameReportSeconds away counts as a new
        // purchase. A repeat returns before anything is written.
        if (std::abs(stored.date.toMSecsSinceEpoch() - at) < window && sameReport(stored, purchase))
            return false;
    }

    // Only the first purchase of a log sets the start, and its own date is used, not the time of
    // recording.
    if (!file.startedAt)
        file.startedAt = purchase.date;
    // The log is kept sorted, so the new purchase goes after every one dated at or before it.
    if (!std::is_sorted(file.purchases.begin(), file.purchases.end(), byDate))
        std::stable_sort(file.purchases.begin(), file.purchases.end(), byDate);
    // upper_bound needs sorted input, hence the check above for a stored log that is out of order.
    file.purchases.insert(std::upper_bound(file.purchases.begin(), file.purchases.end(), purchase, byDate), purchase);
    // The front holds the oldest purchases, so those are dropped beyond the maximum.
    if (file.purchases.size() > std::size_t(maxPurchases))
        file.purchases.erase(file.purchases.begin(), file.purchases.end() - maxPurchases);

    // The order matters: encoding comes first, so a failure there leaves the storage untouched,
    // and setting aside comes before saving, so that if it throws, the unusable log is not
    // overwritten.
    const QByteArray bytes = JSCompatibleJSON::utf8(file.toJSON());
    if (!unusable.isEmpty())
        m_storage->setAside(unusable);
    m_storage->save(bytes);
    return true;
}

qsizetype WalletLedger::count()
{
    const QMutexLocker locker(&m_lock);
    return qsizetype(read().file.purchases.size());
}

std::optional<QDateTime> WalletLedger::startedAt()
{
    const QMutexLocker locker(&m_lock);
    return read().file.startedAt;
}

std::optional<QDateTime> WalletLedger::lastRecorded()
{
    const QMutexLocker locker(&m_lock);
    const File file = read().file;
    if (file.purchases.empty())
        return std::nullopt;
    // The last entry is the newest because record() keeps the log in date order.
    return file.purchases.back().date;
}

void WalletLedger::eraseAll()
{
    const QMutexLocker locker(&m_lock);
    // The start date goes with the purchases, so answer() reports logging as not set up until the
    // next purchase is recorded.
    m_storage->erase();
}

JSONValue WalletLedger::answer(const Args& args, const QDateTime& now)
{
    const QDateTime end = args.date(QStringLiteral("end")).value_or(now);
    // The default start counts back from the end, not from now: with only an end given, the answer
    // covers the 30 days before it.
    const QDateTime start = args.date(QStringLiteral("start")).value_or(end.addMSecs(-defaultRangeDays * msPerDay));
    if (end < start)
        throw ExecutorError(WalletWords::endBeforeStart, ErrorCode::failed);
    // A range of exactly maxDays is still accepted. Both range checks come before the log is
    // loaded.
    if (start.msecsTo(end) > maxDays * msPerDay)
        throw ExecutorError(WalletWords::rangeTooLong(maxDays), ErrorCode::failed);
    const qint64 limit = limitOf(args);
    const auto merchant = filterOf(args, QStringLiteral("merchant"));
    const auto card = filterOf(args, QStringLiteral("card"));

    File file;
    {
        // Held only for the load; the work below uses this copy, so a long answer does not hold up
        // recording.
        const QMutexLocker locker(&m_lock);
        file = read().file;
    }
    if (!file.startedAt) {
        return JSONValue::object({
            { QStringLiteral("set_up"), false },
            { QStringLiteral("how_to_set_up"), WalletWords::notSetUp },
            { QStringLiteral("covers"), WalletWords::covers },
        });
    }

    // These pointers lead into file.purchases, which must not change while they are in use.
    std::vector<const WalletPurchase*> matching;
    qint64 amountsNotRead = 0;
    for (const WalletPurchase& purchase : file.purchases) {
        // Both ends of the range are included.
        if (purchase.date < start || purchase.date > end || !passes(purchase.merchant, merchant)
            || !passes(purchase.card, card))
            continue;
        matching.push_back(&purchase);
        if (!purchase.amount)
            ++amountsNotRead;
    }
    // Newest first; being stable, the sort leaves purchases with the same date in the order they
    // were stored.
    std::stable_sort(matching.begin(), matching.end(), [](auto* a, auto* b) { return a->date > b->date; });

    JSONArray purchases;
    // The limit shortens only this list. With 130 matches and a limit of 100, it has 100 entries,
    // while the count, totals and merchants cover all 130.
    for (std::size_t i = 0; i < matching.size() && qint64(i) < limit; ++i)
        purchases.push_back(listed(*matching[i]));
    // Worked out before the list is moved into the answer, after which its size could not be
    // relied on.
    const bool truncated = purchases.size() < matching.size();

    JSONObject answer {
        { QStringLiteral("set_up"), true },
        { QStringLiteral("logging_since"), iso(*file.startedAt) },
        { QStringLiteral("range"),
            JSONValue::object({ { QStringLiteral("start"), iso(start) }, { QStringLiteral("end"), iso(end) } }) },
        { QStringLiteral("count"), qint64(matching.size()) },
        { QStringLiteral("totals"), totals(matching) },
        { QStringLiteral("merchants"), merchantEntries(matching) },
        { QStringLiteral("purchases"), std::move(purchases) },
        { QStringLiteral("truncated"), truncated },
        { QStringLiteral("covers"), WalletWords::covers },
    };
    if (amountsNotRead > 0)
        answer.emplace(QStringLiteral("amounts_not_read"), amountsNotRead);
    // Tells the reader that the range begins before the log does, so its early part has no records
    // to show.
    if (start < *file.startedAt)
        answer.emplace(QStringLiteral("note"), WalletWords::logStarts(iso(*file.startedAt)));
    return answer;
}

} // namespace tandrel
