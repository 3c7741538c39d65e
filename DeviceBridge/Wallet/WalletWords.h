#pragma once

#include <QString>

namespace tandrel {

// The fixed texts of the Wallet jobs.
namespace WalletWords {

inline const QString covers = QStringLiteral(
    "Only Apple Pay purchases that the user's Shortcuts automation saw on this iPhone, after it was set up. "
    "Not card statements, not other cards or devices, not refunds or bank activity.");

inline const QString notSetUp = QStringLiteral(
    "The purchase log is empty: nothing has been recorded on this iPhone yet. To start it, the user opens "
    "Settings in the Tandrel app, Wallet, and follows the steps to make the Shortcuts automation (Shortcuts, "
    "Automation, New, Wallet, pick the cards, Run Immediately, then add Tandrel's Record Card Purchase action). "
    "Purchases made before that can't be added.");

inline const QString endBeforeStart = QStringLiteral("\"end\" must be after \"start\".");

QString rangeTooLong(int maxDays);

inline const QString neverDownloads = QStringLiteral(
    "This device never downloads a pass. Ask your AI agent to try again; Tandrel fetches the link and sends the file.");

inline const QString notBase64 = QStringLiteral("The pass file isn't valid base64.");

// "The log starts " with the start date and "; nothing before that was recorded."
QString logStarts(const QString& isoDate);

} // namespace WalletWords

} // namespace tandrel
