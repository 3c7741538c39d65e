/*
 * Builds a purchase in two ways. A new report has its texts cleaned and its amount parsed, while a
 * logged one is rebuilt field by field from JSON as it stands. Dates pass through one pair of
 * conversions between milliseconds and fractional seconds, so both directions must keep the same
 * unit.
 */
#include "DeviceBridge/Wallet/WalletPurchase.h"

#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Wallet/WalletAmount.h"

#include <cmath>

namespace tandrel {

WalletPurchase::WalletPurchase(QString id, QDateTime date, const QString& merchant, const QString& amountText,
    const QString& card, const QString& name)
    : id(std::move(id))
    , date(std::move(date))
    , merchant(clean(merchant, maxMerchant))
    , amountText(clean(amountText, maxAmountText))
    , card(clean(card, maxCard))
    , name(clean(name, maxName))
{
    // `this->` matters: the parameter of the same name still holds the raw text, while the member
    // is already cleaned and cut.
    const WalletAmount::Reading reading = WalletAmount::parse(this->amountText);
    amount = reading.amount;
    currency = reading.currency;
}

QString WalletPurchase::clean(const QString& text, int limit)
{
    QString blanked = text;
    // Blanking comes before trimming, so a tab or line break at either end goes too: a tab, "Cafe"
    // and a line break end up as "Cafe". Cutting last keeps leading blanks from using up the
    // limit.
    for (QChar& character : blanked) {
        if (character.category() == QChar::Other_Control)
            character = u' ';
    }
    return PerceivedText::prefix(blanked.trimmed(), limit);
}

JSONValue WalletPurchase::secondsSince1970(const QDateTime& date)
{
    // Dividing as a double keeps the milliseconds: 1500 ms is stored as 1.5.
    return double(date.toMSecsSinceEpoch()) / 1000;
}

QDateTime WalletPurchase::dateFromSeconds(double seconds, const QString& key)
{
    // Far beyond any payment, and well inside what a count of milliseconds can hold.
    if (std::abs(seconds) > 1e13)
        throw DecodingError(QStringLiteral("The date is out of range."), key);
    // Rounds because a decimal fraction times 1000 can land just under the whole millisecond, and
    // truncating would then lose one.
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000), Qt::UTC);
}

JSONValue WalletPurchase::toJSON() const
{
    JSONObject object {
        { QStringLiteral("id"), id },
        { QStringLiteral("date"), secondsSince1970(date) },
        { QStringLiteral("merchant"), merchant },
        { QStringLiteral("amountText"), amountText },
        { QStringLiteral("card"), card },
        { QStringLiteral("name"), name },
    };
    insertIfPresent(object, QStringLiteral("amount"), amount);
    insertIfPresent(object, QStringLiteral("currency"), currency);
    return object;
}

// Starts from the default constructor, so nothing is cleaned or parsed again: an entry stored
// without "amount" stays without one, whatever its amount text says. The required and optional
// fields here must match what toJSON writes.
WalletPurchase WalletPurchase::fromJSON(const JSONValue& value)
{
    const JSONRecord record(value);
    WalletPurchase purchase;
    purchase.id = record.required<QString>(QStringLiteral("id"));
    purchase.date = dateFromSeconds(record.required<double>(QStringLiteral("date")), QStringLiteral("date"));
    purchase.merchant = record.required<QString>(QStringLiteral("merchant"));
    purchase.amountText = record.required<QString>(QStringLiteral("amountText"));
    purchase.card = record.required<QString>(QStringLiteral("card"));
    purchase.name = record.required<QString>(QStringLiteral("name"));
    purchase.amount = record.optional<double>(QStringLiteral("amount"));
    purchase.currency = record.optional<QString>(QStringLiteral("currency"));
    return purchase;
}

} // namespace tandrel
