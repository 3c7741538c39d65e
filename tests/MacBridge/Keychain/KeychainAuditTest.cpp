/*
 * Checks how saved passwords become audit findings, from single rules up to the finished list. The
 * first tests feed single texts to the word list, the weakness rules, the site names and the
 * entropy figure. The later ones pass whole entries through findings, where age, breach counts and
 * reuse join the weakness reasons and decide the sorting. A finding depends on the secret, the
 * title and the other entries together, so changing one sample secret or title can add a flag and
 * move other expectations.
 */
#include "MacBridge/Keychain/KeychainAudit.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

using KeychainAudit::Entry;

const QString shortReason = u"shorter than 8 characters"_s;
const QString common = u"a very common password"_s;
const QString repeated = u"the same character repeated"_s;
const QString sequence = u"a simple sequence"_s;
const QString account = u"contains the account name"_s;
const QString website = u"contains the website's name"_s;
const QString guessable = u"easy to guess (too short for the kinds of characters it uses)"_s;

TEST(KeychainAuditTest, CommonPasswordsAreNinetySevenLowerCaseTexts)
{
    const auto& passwords = KeychainAudit::commonPasswords();
    EXPECT_EQ(passwords.size(), 97u);
    EXPECT_TRUE(passwords.contains(u"password"_s));
    // Entries stay in lower case because a password such as "Sunshine" has to match "sunshine"
    // whatever its capitals.
    for (const QString& text : passwords) {
        EXPECT_EQ(text, text.toLower());
        EXPECT_GE(text.size(), 4) << text.toStdString();
        EXPECT_LE(text.size(), 13) << text.toStdString();
    }
}

TEST(KeychainAuditTest, WeakReasonsFollowTheirRules)
{
    // Each row expects the complete list of reasons, so it also proves which reasons stay away.
    // "abcdefgh" has just 37.6 bits yet reports only the sequence: the entropy reason appears
    // where no other reason applies. "abababab" counts as repeated with two distinct characters,
    // while "aAbBaAbB" has four and falls through to the entropy rule. The limit for that rule
    // lies between the two rows that name their bits, 47.0 (ten lower-case letters) and 56.4
    // (twelve).
    struct Case {
        const char* name;
        QString password;
        QString account;
        std::optional<QString> website;
        QStringList reasons;
    } cases[] = {
        { "three letters", u"xqz"_s, u""_s, {}, { shortReason } },
        { "twelve equal letters", u"kkkkkkkkkkkk"_s, u""_s, {}, { repeated } },
        { "two letters alternating", u"abababab"_s, u""_s, {}, { repeated } },
        { "upper and lower case are distinct", u"aAbBaAbB"_s, u""_s, {}, { guessable } },
        { "a run of the alphabet", u"abcdefgh"_s, u""_s, {}, { sequence } },
        { "the run in capitals", u"ABCDEFGH"_s, u""_s, {}, { sequence } },
        { "a falling run of digits", u"98765432"_s, u""_s, {}, { sequence } },
        { "a broken run", u"abcdefgz"_s, u""_s, {}, { guessable } },
        { "a list entry with a digit and !!", u"monkey1!!"_s, u""_s, {}, { common } },
        { "a list entry with digits around it", u"7Password82!"_s, u""_s, {}, { common } },
        { "a list entry with a capital", u"Sunshine"_s, u""_s, {}, { common } },
        { "a list entry with a letter appended", u"sunshinex"_s, u""_s, {}, { guessable } },
        { "47.0 bits", u"qmzvtrwkpx"_s, u""_s, {}, { guessable } },
        { "56.4 bits", u"qmzvtrwkpxjh"_s, u""_s, {}, {} },
        { "short and low in entropy", u"qmzv"_s, u""_s, {}, { shortReason } },
        { "the account name in any case", u"xxJOSEPHINE99x!Q"_s, u"josephine@example.com"_s, {}, { account } },
        { "an account too short", u"bob-Q7x!r2Lm"_s, u"bob@example.com"_s, {}, {} },
        { "the site's name", u"Example!2024zz#"_s, u""_s, u"https://www.example.co.uk/login"_s, { website } },
        { "a site name too short", u"x-io-Q7x!r2Lm"_s, u""_s, u"x.io"_s, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeychainAudit::weakReasons(c.password, c.account, c.website), c.reasons) << c.name;
}

TEST(KeychainAuditTest, SiteNamesAndEntropy)
{
    struct Case {
        QString website;
        std::optional<QString> name;
    } sites[] = {
        { u"https://www.example.co.uk/"_s, u"example"_s },
        { u"accounts.example.org"_s, u"example"_s },
        { u"x.io"_s, u"x"_s },
        { u"intranet"_s, u"intranet"_s },
        { u"www"_s, std::nullopt },
        { u"a.b.example.net"_s, u"example"_s },
        { u"mail.google.de"_s, u"google"_s },
    };
    for (const auto& s : sites)
        EXPECT_EQ(KeychainAudit::siteName(s.website), s.name) << s.website.toStdString();

    // Bits are the length times log2 of the pool of character kinds used: 8 × log2(26) = 37.6 for
    // lower case alone, 8 × log2(62) = 47.6 with capitals and digits, and 8 × log2(95) = 52.6 once
    // a symbol adds 33 more.
    EXPECT_NEAR(KeychainAudit::entropyBits(u"abcdefgh"_s), 37.6, 0.05);
    EXPECT_NEAR(KeychainAudit::entropyBits(u"aB3dE6gH"_s), 47.6, 0.05);
    EXPECT_NEAR(KeychainAudit::entropyBits(u"aB3dE6g!"_s), 52.6, 0.05);
    EXPECT_EQ(KeychainAudit::entropyBits(u"漢字漢字"_s), 0.0) << "letters without case add nothing";
    // The text holds four code points but two visible characters, so counting code points would
    // double the result of about 9.4 bits.
    EXPECT_NEAR(KeychainAudit::entropyBits(u"e\u0301e\u0301"_s), 2 * std::log2(26.0), 0.001) << "a letter and its accent are one character";
    // Three characters in a row are too few to count as a sequence.
    EXPECT_FALSE(KeychainAudit::isSimpleSequence(u"abc"_s));
}

// Uses the title as the id too and leaves the website empty, so a title that occurs in the secret
// can itself raise the website reason.
Entry entry(const QString& title, const QString& secret, std::optional<QDateTime> modified = {})
{
    return Entry { title, title, std::nullopt, u"someone"_s, modified, secret };
}

TEST(KeychainAuditTest, FindingsGroupReuseInTheOrderMet)
{
    const QString strong = u"Vq7#pLm2$wXz9!"_s;
    const QString other = u"Rt5%kNb8&yHc3?"_s;
    // "a" comes first, so its secret takes group 1 with "c" and "e"; "b" and "d" share group 2.
    // Numbering by secret text or by group size instead of first appearance is what this guards
    // against.
    const std::vector<Entry> entries { entry(u"a"_s, other), entry(u"b"_s, strong), entry(u"c"_s, other),
        entry(u"d"_s, strong), entry(u"e"_s, other), entry(u"unique"_s, u"Zx4^mQw7*eRt1"_s) };
    const auto found = KeychainAudit::findings(entries, std::nullopt, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(found.size(), 5u) << "a unique, strong, fresh password has no finding";
    for (const auto& finding : found)
        EXPECT_EQ(finding.reusedGroup, finding.title == u"b"_s || finding.title == u"d"_s ? 2 : 1) << finding.title.toStdString();
}

TEST(KeychainAuditTest, OldBreachedAndSorted)
{
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    const QString strong = u"Vq7#pLm2$wXz9!"_s;
    // Age is compared to the second: exactly 365 days passes, and one second more, below, is
    // flagged.
    const auto old = KeychainAudit::findings({ entry(u"year"_s, strong, now.addDays(-365)) }, std::nullopt, now);
    EXPECT_TRUE(old.empty()) << "365 days is not old";
    const auto older = KeychainAudit::findings({ entry(u"year"_s, strong, now.addDays(-365).addSecs(-1)) }, std::nullopt, now);
    ASSERT_EQ(older.size(), 1u);
    EXPECT_EQ(older[0].flags, QStringList { u"old"_s });

    // The map goes from password to the number of breaches it was seen in.
    const std::map<QString, qint64> breaches { { strong, 0 }, { u"zetazeta1"_s, 42 } };
    EXPECT_TRUE(KeychainAudit::findings({ entry(u"fine"_s, strong) }, breaches, now).empty()) << "a count of 0 is no breach";

    // Breached entries come first, then reused, then weak, and titles order the entries within a
    // rank without regard to case. A case-sensitive sort would put "Lemon" before "beta".
    const std::vector<Entry> entries { entry(u"beta"_s, u"qwerty"_s), entry(u"Alpha"_s, u"Rt5%kNb8&yHc3?"_s),
        entry(u"Lemon"_s, u"abc123"_s), entry(u"zeta"_s, u"zetazeta1"_s), entry(u"Alpha two"_s, u"Rt5%kNb8&yHc3?"_s),
        entry(u"kiwi"_s, u"1234"_s) };
    const auto sorted = KeychainAudit::findings(entries, breaches, now);
    QStringList order;
    for (const auto& finding : sorted)
        order << finding.title + u':' + finding.flags.join(u'+');
    EXPECT_EQ(order, (QStringList { u"zeta:breached+weak"_s, u"Alpha:reused"_s, u"Alpha two:reused"_s, u"beta:weak"_s,
                         u"kiwi:weak"_s, u"Lemon:weak"_s }));
    EXPECT_EQ(sorted[0].breachCount, 42);

    EXPECT_EQ(JSCompatibleJSON::stringify(sorted[0].json()).toStdString(),
        R"({"account":"someone","flags":["breached","weak"],"id":"zeta","seen_in_breaches":42,"title":"zeta","weak_reasons":["contains the website's name"]})")
        << "without a website the title stands in for it";
    EXPECT_EQ(JSCompatibleJSON::stringify(sorted[1].json()).toStdString(),
        R"({"account":"someone","flags":["reused"],"id":"Alpha","reused_group":1,"title":"Alpha"})");
}

TEST(KeychainAuditTest, TitlesSortByCodePoints)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both secrets are short and differ, so the two findings rank alike and the title alone
    // decides. The emoji is U+1F600, stored in UTF-16 as a surrogate pair starting with D83D;
    // comparing code units would place it before U+FF01, comparing code points places it after.
    const auto found = KeychainAudit::findings({ entry(u"😀 pet"_s, u"1234"_s), entry(u"\uFF01 wide"_s, u"1234x"_s) }, std::nullopt, now);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].title, u"\uFF01 wide"_s);
}

} // namespace
