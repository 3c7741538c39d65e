/*
 * Fills the day limit or the log's start date into the Wallet sentences that carry a value.
 */
#include "DeviceBridge/Wallet/WalletWords.h"

namespace tandrel::WalletWords {

QString rangeTooLong(int maxDays)
{
    return QStringLiteral("One request covers at most %1 days.").arg(maxDays);
}

QString logStarts(const QString& isoDate)
{
    return QStringLiteral("The log starts %1; nothing before that was recorded.").arg(isoDate);
}

} // namespace tandrel::WalletWords
