#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tandrel {

// One Apple Pay payment as the Shortcuts automation reported it. The texts are cleaned and cut when
// the purchase is made; a purchase read back from the log keeps what was stored.
struct WalletPurchase {
    static constexpr int maxMerchant = 200;
    static constexpr int maxAmountText = 40;
    static constexpr int maxCard = 100;
    static constexpr int maxName = 200;

    QString id;
    QDateTime date;
    QString merchant;
    QString amountText;
    std::optional<double> amount;
    std::optional<QString> currency;
    QString card;
    QString name;

    WalletPurchase() = default;
    // Cleans the texts and reads the amount and currency from the cleaned amount text.
    WalletPurchase(QString id, QDateTime date, const QString& merchant, const QString& amountText,
        const QString& card, const QString& name);

    // Every control character becomes a blank, the ends are trimmed, then the first `limit`
    // user-perceived characters are kept (so the result may end in a blank).
    static QString clean(const QString& text, int limit);

    // The log file's form: dates as seconds since 1970, "amount" and "currency" only when present.
    JSONValue toJSON() const;
    static WalletPurchase fromJSON(const JSONValue& value);
    static JSONValue secondsSince1970(const QDateTime& date);
    // Throws a DecodingError at `key` for a number no date can have.
    static QDateTime dateFromSeconds(double seconds, const QString& key);

    bool operator==(const WalletPurchase&) const = default;
};

} // namespace tandrel
