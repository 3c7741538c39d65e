#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tandrel {

class HTTPSending;

// The password audit: which saved passwords are breached, reused, weak or old. Pure computation on
// the Mac apart from the breach check, which sends only five-character digest prefixes. Passwords
// come in; findings go out without any password or digest in them. Characters are user-perceived
// characters throughout.
namespace KeychainAudit {

struct Entry {
    std::optional<QString> id; // the keychain item's text id; none for a row of an export
    QString title;
    std::optional<QString> website;
    QString account;
    std::optional<QDateTime> modified;
    QString secret;
};

struct Finding {
    std::optional<QString> id;
    QString title;
    std::optional<QString> website;
    QString account;
    QStringList flags; // of "breached", "reused", "weak", "old", in that order
    QStringList weakReasons;
    std::optional<int> reusedGroup;
    std::optional<qint64> breachCount;

    bool operator==(const Finding&) const = default;
    JSONValue json() const;
};

inline constexpr qint64 oldAfter = 31'536'000; // seconds: 365 days
inline constexpr std::size_t maxBreachChecks = 1000;
inline constexpr qint64 maxExportBytes = 20'971'520;

// 97 of the most common passwords, lower-case, 4 to 13 characters each.
const std::set<QString>& commonPasswords();

QStringList weakReasons(const QString& password, const QString& account, const std::optional<QString>& website);
bool isSimpleSequence(const QString& text);
// "example" of "https://www.example.co.uk/"; none when nothing is left.
std::optional<QString> siteName(const QString& website);
double entropyBits(const QString& password);
// The findings in flag order, then by lower-cased title; none for an entry without a flag. Without
// `breaches` no finding is breached.
std::vector<Finding> findings(const std::vector<Entry>& entries, const std::optional<std::map<QString, qint64>>& breaches,
    const QDateTime& now);

// How often each password has turned up in known breaches (0 when never), through the range API at
// `rangeURL` (an https address ending in "/range/"): one GET per distinct digest prefix, one at a
// time. At most `maxBreachChecks` passwords are asked about; the others get no entry.
QCoro::Task<std::map<QString, qint64>> breachCounts(std::set<QString> passwords, HTTPSending& sender, QString rangeURL);
inline constexpr const char* defaultRangeURL = "https://api.pwnedpasswords.com/range/";

// The text without the spaces and tabs at either end (other white space stays).
QString withoutBlanks(const QString& text);

// The rows of a comma-separated text, each a list of cells.
std::vector<QStringList> csvRows(const QString& text);
// The passwords of an export (Passwords app or another manager's columns), in row order. Throws
// ExecutorError for an empty file or one without a password column.
std::vector<Entry> parseExport(const QString& text);

} // namespace KeychainAudit

} // namespace tandrel
