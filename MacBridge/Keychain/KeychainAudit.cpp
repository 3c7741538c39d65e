#include "MacBridge/Keychain/KeychainAudit.h"

#include "DeviceBridge/Model/CodePointOrder.h"
#include "DeviceBridge/Model/JSONRecord.h"
#include "DeviceBridge/Model/PerceivedText.h"

#include <QHash>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tandrel::KeychainAudit {

namespace {

// From the published lists of the most used passwords: "password" and its variants, digit runs and
// repeats, keyboard rows, alphabet runs with digits, everyday words and names, sports, heroes and
// animals, administrator words, the seasons and a few brands.
const char* const commonTexts[] = {
    "password", "password1", "password12", "password123", "passw0rd", "p@ssw0rd", "p@ssword",
    "1234", "12345", "123456", "1234567", "12345678", "123456789", "1234567890", "0000", "1111", "111111",
    "000000", "123123", "654321", "666666", "7777777", "121212", "112233", "11111111", "987654321",
    "qwerty", "qwertyuiop", "qwerty123", "asdfgh", "asdfghjkl", "zxcvbnm", "1q2w3e4r", "1qaz2wsx", "qazwsx",
    "1q2w3e", "qwe123", "zaq12wsx", "asdf1234",
    "abc123", "abcd1234", "a1b2c3", "aa123456",
    "iloveyou", "sunshine", "princess", "dragon", "monkey", "football", "baseball", "soccer", "hockey",
    "superman", "batman", "michael", "jessica", "charlie", "jordan", "shadow", "master", "letmein", "welcome",
    "trustno1", "freedom", "whatever", "hello", "lovely", "flower", "cookie", "pokemon", "starwars", "daniel",
    "computer", "secret", "mustang", "liverpool", "butterfly", "banana", "jennifer", "matrix",
    "admin", "admin123", "administrator", "root", "guest", "login", "changeme", "default", "test123",
    "summer", "winter", "spring", "autumn",
    "samsung", "iphone", "google", "apple",
};

const QString shortReason = u"shorter than 8 characters"_s;
const QString commonReason = u"a very common password"_s;
const QString repeatedReason = u"the same character repeated"_s;
const QString sequenceReason = u"a simple sequence"_s;
const QString accountReason = u"contains the account name"_s;
const QString websiteReason = u"contains the website's name"_s;
const QString entropyReason = u"easy to guess (too short for the kinds of characters it uses)"_s;

const QString breachedFlag = u"breached"_s;
const QString reusedFlag = u"reused"_s;
const QString weakFlag = u"weak"_s;
const QString oldFlag = u"old"_s;

// The user-perceived characters of a text.
QStringList characters(const QString& text)
{
    QStringList found;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() > 0) {
        found << text.mid(start, finder.position() - start);
        start = finder.position();
    }
    return found;
}

bool isTrimmable(char32_t c)
{
    return QChar::isDigit(c) || QChar::isPunct(c) || QChar::isSymbol(c);
}

// The text without the digits, punctuation and symbols at either end.
QString trimmedOfMarks(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    qsizetype first = 0;
    qsizetype last = scalars.size();
    while (first < last && isTrimmable(scalars[first]))
        ++first;
    while (last > first && isTrimmable(scalars[last - 1]))
        --last;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()) + first, last - first);
}

double entropyOf(const QStringList& chars)
{
    bool lower = false, upper = false, digit = false, other = false;
    for (const QString& c : chars) {
        const char32_t first = c.at(0).isHighSurrogate() && c.size() > 1 ? QChar::surrogateToUcs4(c.at(0), c.at(1)) : c.at(0).unicode();
        lower = lower || QChar::isLower(first);
        upper = upper || QChar::isUpper(first);
        digit = digit || QChar::isNumber(first);
        other = other || (!QChar::isLetter(first) && !QChar::isNumber(first));
    }
    const int pool = (lower ? 26 : 0) + (upper ? 26 : 0) + (digit ? 10 : 0) + (other ? 33 : 0);
    return pool == 0 ? 0.0 : double(chars.size()) * std::log2(double(pool));
}

int rank(const QString& flag)
{
    static const QHash<QString, int> flagOrder { { breachedFlag, 0 }, { reusedFlag, 1 }, { weakFlag, 2 }, { oldFlag, 3 } };
    return flagOrder.value(flag, 9);
}

} // namespace

const std::set<QString>& commonPasswords()
{
    static const std::set<QString> passwords = [] {
        std::set<QString> set;
        for (const char* text : commonTexts)
            set.insert(QString::fromLatin1(text));
        return set;
    }();
    return passwords;
}

QStringList weakReasons(const QString& password, const QString& account, const std::optional<QString>& website)
{
    QStringList reasons;
    const QStringList chars = characters(password);
    if (chars.size() < 8)
        reasons << shortReason;

    const QString lower = password.toLower();
    const QString trimmed = trimmedOfMarks(lower);
    const auto& common = commonPasswords();
    if (common.contains(lower) || (PerceivedText::count(trimmed) >= 4 && common.contains(trimmed)))
        reasons << commonReason;

    if (!password.isEmpty() && QSet<QString>(chars.begin(), chars.end()).size() <= 2)
        reasons << repeatedReason;
    else if (isSimpleSequence(lower))
        reasons << sequenceReason;

    const QString accountName = account.toLower().split(u'@', Qt::SkipEmptyParts).value(0);
    if (PerceivedText::count(accountName) >= 4 && lower.contains(accountName))
        reasons << accountReason;

    if (website) {
        const auto name = siteName(*website);
        if (name && PerceivedText::count(*name) >= 4 && lower.contains(*name))
            reasons << websiteReason;
    }

    if (reasons.isEmpty() && entropyOf(chars) < 50.0)
        reasons << entropyReason;
    return reasons;
}

bool isSimpleSequence(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    if (scalars.size() < 4)
        return false;
    const auto allSteps = [&scalars](qint64 step) {
        for (qsizetype i = 1; i < scalars.size(); ++i)
            if (qint64(scalars[i]) - qint64(scalars[i - 1]) != step)
                return false;
        return true;
    };
    return allSteps(1) || allSteps(-1);
}

std::optional<QString> siteName(const QString& website)
{
    const QString lower = website.toLower();
    const QUrl url(lower);
    const QString host = url.isValid() && !url.host().isEmpty() ? url.host() : lower;
    QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    labels.removeAll(u"www"_s);
    static const QStringList secondLevel { u"co"_s, u"com"_s, u"org"_s, u"net"_s, u"gov"_s, u"ac"_s, u"edu"_s };
    switch (labels.size()) {
    case 0:
        return std::nullopt;
    case 1:
    case 2:
        return labels.first();
    default:
        return secondLevel.contains(labels[labels.size() - 2]) ? labels[labels.size() - 3] : labels[labels.size() - 2];
    }
}

double entropyBits(const QString& password)
{
    return entropyOf(characters(password));
}

std::vector<Finding> findings(const std::vector<Entry>& entries, const std::optional<std::map<QString, qint64>>& breaches,
    const QDateTime& now)
{
    QHash<QString, int> uses;
    for (const Entry& entry : entries)
        ++uses[entry.secret];
    QHash<QString, int> groups;
    for (const Entry& entry : entries)
        if (uses.value(entry.secret) >= 2 && !groups.contains(entry.secret))
            groups.insert(entry.secret, int(groups.size()) + 1);

    std::vector<Finding> found;
    for (const Entry& entry : entries) {
        Finding finding { entry.id, entry.title, entry.website, entry.account, {}, {}, std::nullopt, std::nullopt };
        if (breaches) {
            const auto count = breaches->find(entry.secret);
            if (count != breaches->end() && count->second >= 1) {
                finding.flags << breachedFlag;
                finding.breachCount = count->second;
            }
        }
        if (const auto group = groups.constFind(entry.secret); group != groups.constEnd()) {
            finding.flags << reusedFlag;
            finding.reusedGroup = *group;
        }
        finding.weakReasons = weakReasons(entry.secret, entry.account, entry.website ? entry.website : std::optional(entry.title));
        if (!finding.weakReasons.isEmpty())
            finding.flags << weakFlag;
        if (entry.modified && entry.modified->msecsTo(now) > oldAfter * 1000)
            finding.flags << oldFlag;
        if (!finding.flags.isEmpty())
            found.push_back(std::move(finding));
    }

    std::vector<std::pair<QString, Finding*>> keyed;
    keyed.reserve(found.size());
    for (Finding& finding : found)
        keyed.emplace_back(finding.title.toLower(), &finding);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int rankA = rank(a.second->flags.first());
        const int rankB = rank(b.second->flags.first());
        return rankA != rankB ? rankA < rankB : CodePointOrder::less(a.first, b.first);
    });
    std::vector<Finding> sorted;
    sorted.reserve(found.size());
    for (auto& [title, finding] : keyed)
        sorted.push_back(std::move(*finding));
    return sorted;
}

JSONValue Finding::json() const
{
    JSONObject object { { u"title"_s, title }, { u"account"_s, account }, { u"flags"_s, encodeJSON(flags) } };
    if (id)
        object.emplace(u"id"_s, *id);
    if (website)
        object.emplace(u"website"_s, *website);
    if (!weakReasons.isEmpty())
        object.emplace(u"weak_reasons"_s, encodeJSON(weakReasons));
    if (reusedGroup)
        object.emplace(u"reused_group"_s, *reusedGroup);
    if (breachCount)
        object.emplace(u"seen_in_breaches"_s, *breachCount);
    return object;
}

} // namespace tandrel::KeychainAudit
