#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Keychain/HTTPSending.h"
#include "MacBridge/Keychain/KeychainAudit.h"
#include "MacKit/Crypto/SHA1.h"

#include <QRegularExpression>

#include <chrono>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tandrel::KeychainAudit {

namespace {

constexpr qsizetype prefixLength = 5;
// A range answer lists some hundreds of suffixes, padded to about a thousand: 4 MiB is far more than
// any holds, and reading every line of an endless one is what the cap prevents.
constexpr qint64 maxRangeBytes = 4 * 1024 * 1024;

// A decimal whole number with an optional sign, nothing else.
std::optional<qint64> wholeNumber(const QString& text)
{
    static const QRegularExpression number(u"^[+-]?[0-9]+$"_s);
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Suffix to count, from a range answer; lines that don't read are left out.
std::map<QString, qint64> readRange(const QByteArray& body)
{
    static const QRegularExpression lineBreak(u"\r\n|[\n\r\v\f\u0085\u2028\u2029]"_s);
    std::map<QString, qint64> counts;
    for (const QString& line : QString::fromUtf8(body).split(lineBreak, Qt::SkipEmptyParts)) {
        const QStringList pieces = line.split(u':', Qt::SkipEmptyParts);
        if (pieces.size() != 2)
            continue;
        if (const auto count = wholeNumber(withoutBlanks(pieces[1])))
            counts.insert_or_assign(pieces[0].toUpper(), *count);
    }
    return counts;
}

HTTPRequest rangeRequest(const QString& rangeURL, const QString& prefix)
{
    HTTPRequest request;
    request.url = QUrl(rangeURL + prefix);
    request.method = "GET";
    request.timeout = std::chrono::seconds(20);
    request.headers = { { "Add-Padding", "true" }, { "User-Agent", "Tandrel-Mac" } };
    return request;
}

} // namespace

QCoro::Task<std::map<QString, qint64>> breachCounts(std::set<QString> passwords, HTTPSending& sender, QString rangeURL)
{
    std::map<QString, std::vector<std::pair<QString, QString>>> byPrefix;
    std::size_t taken = 0;
    for (const QString& password : passwords) {
        if (taken++ == maxBreachChecks)
            break;
        const QString digest = SHA1::upperHex(password.toUtf8());
        byPrefix[digest.left(prefixLength)].emplace_back(digest.mid(prefixLength), password);
    }

    std::map<QString, qint64> counts;
    // One prefix at a time: the next request waits for the answer before it.
    for (const auto& [prefix, members] : byPrefix) {
        const HTTPSending::Answer answer = co_await sender.send(rangeRequest(rangeURL, prefix), maxRangeBytes);
        if (answer.status != 200)
            throw ExecutorError(u"The breach check service didn't answer (HTTP %1). Nothing else was sent."_s.arg(answer.status),
                ErrorCode::failed);
        if (answer.length > maxRangeBytes)
            throw ExecutorError(u"The breach check service's answer was larger than 4 MiB, so the check stopped. Nothing else was sent."_s,
                ErrorCode::failed);
        const std::map<QString, qint64> range = readRange(answer.body);
        for (const auto& [suffix, password] : members) {
            const auto found = range.find(suffix);
            counts[password] = found == range.end() ? 0 : found->second;
        }
    }
    co_return counts;
}

} // namespace tandrel::KeychainAudit
