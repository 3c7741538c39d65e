/*
 * Checks how KeychainAudit::breachCounts asks a range service about passwords and reads its
 * replies. answer() registers the reply for one password under the first five hex digits of its
 * SHA-1 digest, and counts() runs the lookup against the test service and gives a count for each
 * password. Only those five digits go out in a request; the other 35 are compared with the lines
 * of the reply on this side. The tests also inspect the requests the service received, to show
 * what was sent and when the asking stopped.
 */
#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Keychain/KeychainAudit.h"
#include "MacBridge/Keychain/NoRedirectSender.h"
#include "MacKit/Crypto/SHA1.h"
#include "support/Await.h"
#include "support/TestService.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using tandrel::test::Reply;
using tandrel::test::TestService;

namespace {

// Forty upper-case hex digits over the UTF-8 bytes: left(5) is the prefix that is sent, mid(5) the
// suffix that a reply line carries.
QString digest(const QString& password)
{
    return SHA1::upperHex(password.toUtf8());
}

// The range API of the breach service: each prefix answers the lines the test gave it.
class KeychainAuditBreachesTest : public ::testing::Test {
protected:
    void answer(const QString& password, const QByteArray& lines)
    {
        service.on("GET", ("/range/" + digest(password).left(5)).toLatin1(), Reply { 200, lines, {} });
    }
    std::map<QString, qint64> counts(std::set<QString> passwords)
    {
        return awaitTask(KeychainAudit::breachCounts(std::move(passwords), sender, service.url(u"/range/"_s).toString()));
    }
    QStringList asked() const
    {
        QStringList targets;
        for (const auto& request : service.requests())
            targets << QString::fromLatin1(request.target);
        return targets;
    }

    TestService service;
    NoRedirectSender sender;
};

TEST_F(KeychainAuditBreachesTest, ReadsTheRangeLinesOfEachPrefix)
{
    const QString seen = u"password"_s;
    const QString padded = u"unseen-but-padded"_s;
    const QString spaced = u"spaced count"_s;
    const QString suffix = digest(seen).mid(5);
    // The suffix is written in lower case here and must still match the upper-case digest.
    answer(seen, "0000000000000000000000000000000000A:0\r\n" + suffix.toLower().toLatin1() + ":3861493\r\n");
    answer(padded, digest(padded).mid(5).toLatin1() + ":0\n" + "ABC:1:2\n");
    // The empty piece between the two colons is dropped and the blanks around the number are
    // trimmed, which gives 17. The second line has an extra x after the suffix, so it belongs to
    // another digest and its bad number does no harm.
    answer(spaced, digest(spaced).mid(5).toLatin1() + "::\t 17 \n" + digest(spaced).mid(5).toLatin1() + "x:9z\n");
    EXPECT_EQ(counts({ seen, padded, spaced }), (std::map<QString, qint64> { { seen, 3861493 }, { padded, 0 }, { spaced, 17 } }));

    ASSERT_EQ(service.requests().size(), 3u) << "one request per prefix";
    for (const auto& request : service.requests()) {
        // Seven characters of "/range/" and five of the digest make 12, so no further digit of it
        // is in the path.
        EXPECT_EQ(request.path().size(), QByteArray("/range/").size() + 5) << request.target.constData();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("Add-Padding"), "true");
        EXPECT_EQ(request.header("User-Agent"), "Tandrel-Mac");
        EXPECT_EQ(request.header("Cookie"), std::nullopt);
    }
    EXPECT_TRUE(counts({}).empty());
    EXPECT_EQ(service.requests().size(), 3u) << "nothing to ask, nothing sent";
}

TEST_F(KeychainAuditBreachesTest, ALineWithThreePiecesIsIgnored)
{
    const QString password = u"three pieces"_s;
    // Unlike the doubled colon above, this line has three pieces with text in them. It is skipped
    // whole, so the count is 0 and not 5.
    answer(password, digest(password).mid(5).toLatin1() + ":5:6\n");
    EXPECT_EQ(counts({ password }), (std::map<QString, qint64> { { password, 0 } }));
}

TEST_F(KeychainAuditBreachesTest, StopsAtTheFirstAnswerThatIsNot200)
{
    // Ordered by prefix, the limited one is asked first.
    QString first = u"a"_s, second = u"b"_s;
    if (digest(first).left(5) > digest(second).left(5))
        std::swap(first, second);
    service.on("GET", ("/range/" + digest(first).left(5)).toLatin1(), Reply { 429, "slow down", {} });
    // The second prefix has a good reply ready, so the single request counted below means that the
    // 429 ended the run.
    answer(second, "");
    const auto error = executorErrorOf(KeychainAudit::breachCounts({ first, second }, sender, service.url(u"/range/"_s).toString()));
    EXPECT_EQ(error, ExecutorError(u"The breach check service didn't answer (HTTP 429). Nothing else was sent."_s, ErrorCode::failed));
    EXPECT_EQ(service.requests().size(), 1u) << asked().join(u' ').toStdString();

    // The redirect points back at this same service, so following it would leave a request for
    // /elsewhere to be seen.
    service.on("GET", ("/range/" + digest(first).left(5)).toLatin1(),
        Reply { 302, "", { { "Location", service.url(u"/elsewhere"_s).toEncoded() } } });
    EXPECT_EQ(executorErrorOf(KeychainAudit::breachCounts({ first }, sender, service.url(u"/range/"_s).toString())),
        ExecutorError(u"The breach check service didn't answer (HTTP 302). Nothing else was sent."_s, ErrorCode::failed));
    EXPECT_TRUE(service.requests("/elsewhere").empty());
}

TEST_F(KeychainAuditBreachesTest, ARangeAnswerOverItsCapIsNotRead)
{
    const QString password = u"endless"_s;
    const QByteArray line = digest(password).mid(5).toLatin1() + ":7\r\n";
    QByteArray lines;
    // A line is 35 + 2 + 2 = 39 bytes, so the loop stops at 107'547 lines or 4'194'333 bytes, 29
    // over the cap of 4'194'304.
    while (lines.size() <= 4 * 1024 * 1024)
        lines += line;
    answer(password, lines);
    EXPECT_EQ(executorErrorOf(KeychainAudit::breachCounts({ password }, sender, service.url(u"/range/"_s).toString())),
        ExecutorError(u"The breach check service's answer was larger than 4 MiB, so the check stopped. Nothing else was sent."_s,
            ErrorCode::failed));
    // These 4'193'280 bytes are exactly 107'520 whole lines. They all repeat one suffix, and the
    // count stays 7 instead of adding up.
    answer(password, lines.left(4 * 1024 * 1024 - 1024));
    EXPECT_EQ(counts({ password }), (std::map<QString, qint64> { { password, 7 } })) << "up to the cap, every line reads";
}

} // namespace
