/*
 * Checks the identity of a keychain item: its text form, its protection, its website and its JSON
 * object. An ID is base64url text around a small JSON object, which encoded writes and fromEncoded
 * reads back, giving nullopt for text it doesn't accept. The remaining tests ask a finished item
 * about itself. All of this is worked out from the item's own values, so no keychain is involved
 * and the tests share no state.
 */
#include "MacBridge/Keychain/KeychainItemID.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = KeychainItemID::Kind;

// Makes IDs out of any JSON, so the tests can try members and mistakes that encoded would not
// write.
QString base64url(const QByteArray& json)
{
    return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

TEST(KeychainItemIDTest, AnyTextRoundTrips)
{
    const KeychainItemID items[] = {
        { Kind::generic, u""_s, u""_s },
        { Kind::internet, u"https://example.com/a?b=c+d"_s, u"zoë@example.com"_s },
        { Kind::generic, u"a/b+c\"d'e"_s, u"😀 \u00e9"_s },
        { Kind::internet, u"x"_s, QString(300, u'?') },
    };
    for (const KeychainItemID& item : items) {
        const QString id = item.encoded();
        // Ordinary base64 would fail here: three question marks in one group of bytes give "Pz8/",
        // and the URL alphabet writes "Pz8_" instead. The long run of them in the last item is
        // sure to fill such groups.
        EXPECT_FALSE(id.contains(QRegularExpression(u"[^A-Za-z0-9_-]"_s))) << id.toStdString();
        EXPECT_EQ(KeychainItemID::fromEncoded(id), item) << id.toStdString();
    }
    const KeychainItemID labelled { Kind::generic, u"s"_s, u"a"_s, u"Label"_s, QDateTime::currentDateTimeUtc() };
    EXPECT_EQ(KeychainItemID::fromEncoded(labelled.encoded()), (KeychainItemID { Kind::generic, u"s"_s, u"a"_s }))
        << "only kind, service and account travel";
}

TEST(KeychainItemIDTest, ReadsOnlyStrictIds)
{
    // An unknown member is tolerated as long as it is text, like "x" here. The number in "n"
    // further down makes the whole ID invalid.
    const QString good = base64url(R"({"k":"generic","s":"mail.example.com","a":"me","x":"extra"})");
    EXPECT_EQ(KeychainItemID::fromEncoded(good), (KeychainItemID { Kind::generic, u"mail.example.com"_s, u"me"_s }));
    QString padded = good;
    // The JSON has 59 bytes, which encode to 79 characters, so one "=" is added to reach 80. The
    // ASSERT_NE guards this: with a multiple of three bytes there would be no padding to test.
    while (padded.size() % 4)
        padded += u'=';
    ASSERT_NE(padded, good);
    EXPECT_EQ(KeychainItemID::fromEncoded(padded), KeychainItemID::fromEncoded(good)) << "restored padding";

    // Qt's base64 decoder by default skips characters outside its alphabet, so blanks and line
    // breaks need a check of their own. Four extra "=" keep the length a multiple of four, so the
    // length alone doesn't give them away.
    struct Case {
        const char* name;
        QString text;
    } invalid[] = {
        { "a blank inside", good.left(8) + u' ' + good.mid(8) },
        { "a line break inside", good.left(8) + u'\n' + good.mid(8) },
        { "padding in the middle", good.left(8) + u"=="_s + good.mid(8) },
        { "too much padding", padded + u"===="_s },
        { "a number member", base64url(R"({"k":"generic","s":"s","a":"a","n":1})") },
        { "the kind in another case", base64url(R"({"k":"Generic","s":"s","a":"a"})") },
        { "no account", base64url(R"({"k":"generic","s":"s"})") },
        { "no service", base64url(R"({"k":"internet","a":"a"})") },
        { "an array", base64url(R"(["generic","s","a"])") },
        { "not JSON", base64url("generic s a") },
        { "empty", u""_s },
        { "a single character", u"A"_s },
    };
    for (const Case& c : invalid)
        EXPECT_EQ(KeychainItemID::fromEncoded(c.text), std::nullopt) << c.name;
}

TEST(KeychainItemIDTest, ProtectsMacOSAndThisAppsOwnItems)
{
    const QString maker = KeychainItemID::makerPrefix(u"app.tandrel.mac"_s);
    EXPECT_EQ(maker, u"app.tandrel"_s);
    // Names are compared from their start and without regard to case, so "my.apple.id" is free.
    // The maker's prefix needs no dot after it, which is why "app.tandrelx" counts as protected.
    struct Case {
        QString service;
        bool isProtected;
    } cases[] = {
        { u"com.apple.account.IdentityServices"_s, true },
        { u"COM.APPLE.Safari"_s, true },
        { u"apple.com"_s, false },
        { u"my.apple.id"_s, false },
        { u"app.tandrel.device"_s, true },
        { u"App.Tandrel.switches"_s, true },
        { u"app.tandrelx"_s, true },
        { u"Tandrel Backup"_s, true },
        { u"app.other.device"_s, false },
        { u"example.com"_s, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ((KeychainItemID { Kind::generic, c.service, u"me"_s }.isProtected(maker)), c.isProtected) << c.service.toStdString();
}

TEST(KeychainItemIDTest, DomainIsTheWebsitesHost)
{
    struct Case {
        QString service;
        std::optional<QString> domain;
    } cases[] = {
        { u"Example.COM"_s, u"example.com"_s },
        { u"https://www.example.co.uk/login?x=1"_s, u"example.co.uk"_s },
        { u"www.www.example.com"_s, u"www.example.com"_s },
        { u"bücher.example"_s, u"bücher.example"_s },
        { u"localhost"_s, std::nullopt },
        { u".example.com"_s, std::nullopt },
        { u"example.com."_s, std::nullopt },
        { u"my example.com"_s, std::nullopt },
        { u"example.com/path"_s, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ((KeychainItemID { Kind::internet, c.service, u"me"_s }.domain()), c.domain) << c.service.toStdString();
}

TEST(KeychainItemIDTest, ItemObjectHasEveryMember)
{
    // A missing label or date appears as null and is not left out, so a reader finds the same
    // members on each item.
    const KeychainItemID bare { Kind::internet, u"example.com"_s, u"me"_s };
    EXPECT_EQ(JSCompatibleJSON::stringify(bare.toItemObject()).toStdString(),
        (uR"({"account":"me","id":")"_s + bare.encoded() + uR"(","kind":"internet","label":null,"modified":null,"service":"example.com"})"_s)
            .toStdString());
    const KeychainItemID full { Kind::generic, u"s"_s, u"a"_s, u"L"_s, QDateTime(QDate(2026, 5, 1), QTime(9, 30), Qt::UTC) };
    EXPECT_EQ(full.toItemObject()[u"modified"_s], JSONValue(u"2026-05-01T09:30:00Z"_s));
    EXPECT_EQ(full.toItemObject()[u"label"_s], JSONValue(u"L"_s));
}

} // namespace
