// "keychain.use" end to end, against a website that echoes the password the ways real servers do:
// the answer, the activity line and standard error keep no form of it.
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Keychain/KeychainExecutor.h"
#include "MacBridge/Keychain/LoginKeychain.h"
#include "MacBridge/Keychain/NoRedirectSender.h"
#include "MacKit/Safari/PasswordForms.h"
#include "Platform/MemoryKeychain.h"
#include "support/Await.h"
#include "support/LeakSearch.h"
#include "support/TestService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using tandrel::test::HeaderList;
using tandrel::test::LeakSearch;
using tandrel::test::Reply;
using tandrel::test::TestService;

namespace {

// Holds the activity lines so that they can be searched for the password after the run.
struct Lines : ActionLogger {
    QStringList lines;
    QCoro::Task<void> log(QString line) override
    {
        lines << line;
        co_return;
    }
};

// 16 characters, two of them two bytes long in UTF-8.
const QByteArray secret = "Gr\xc3\xbc\xc3\x9f" "e-Pa55!word1";

// Each case makes a local website echo the password in one way, and the job runs through the real
// sender and over a real connection. The password then has to be missing from all that comes back.
TEST(KeychainUseAnswerTest, EveryEchoOfThePasswordIsTakenOut)
{
    // The slash and 1984 x's make 1985 characters, so the password's 16 characters take places
    // 1986 to 2001 and straddle the point where a long Location is cut.
    const QString longPath = u'/' + QString(1984, u'x');
    struct Case {
        const char* name;
        QByteArray body;
        HeaderList headers;
        QString shownBody;
        QString shownLocation;
    } cases[] = {
        { "the body's cut falls inside the password", QByteArray(199990, 'A') + secret, {},
            QString(199990, u'A') + u"[password]"_s, {} },
        { "the Location's cut falls inside the password", "", { { "Location", longPath.toLatin1() + secret } }, u""_s,
            longPath + u"[password]"_s },
        { "raw UTF-8 in a header", "", { { "Location", "/p?x=" + secret } }, u""_s, u"/p?x=[password]"_s },
        { "JSON with \\u escapes", "{\"echo\":\"Gr\\u00fc\\u00DFe-Pa55!word1\"}", {}, u"{\"echo\":\"[password]\"}"_s, {} },
        { "a form encoder that leaves ! alone and writes lower-case hex", "p=Gr%c3%bc%c3%9fe-Pa55!word1&x=1", {},
            u"p=[password]&x=1"_s, {} },
        { "HTML references, named and decimal", "<b>Gr&uuml;&szlig;e-Pa55&#033;word1</b>", {}, u"<b>[password]</b>"_s, {} },
        { "a long answer that is not text", QByteArray(300000, '\xff'), {}, u"[300000 bytes, not text]"_s, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        // The leak search calls this matcher through a reference, so it has to be declared first
        // and thereby outlive the search.
        const PasswordMatcher matcher(secret);
        LeakSearch leaks([&](const QString& text) { return matcher.foundIn(text); }, home.path());
        TestService service;
        service.on("POST", "/login", Reply { 200, c.body, c.headers });
        auto store = std::make_shared<LoginKeychain>(std::make_shared<MemoryKeychain>());
        // A password goes only to its own host, so the item is saved under the address the test
        // website is reached at.
        const KeychainItemID item { KeychainItemID::Kind::internet, u"127.0.0.1"_s, u"ada"_s };
        store->add(item, std::nullopt, secret);
        auto log = std::make_shared<Lines>();
        KeychainExecutor::Parts parts;
        parts.store = store;
        parts.sender = std::make_shared<NoRedirectSender>();
        parts.authenticate = [](QString) -> QCoro::Task<bool> { co_return true; };
        parts.log = log;
        parts.isOn = [] { return true; };
        KeychainExecutor executor(std::move(parts));

        Job job;
        job.id = u"use-1"_s;
        job.kind = JobKind::keychainUse;
        job.autonomous = true;
        job.args = JSONObject { { u"id"_s, item.encoded() },
            { u"request"_s, JSONObject { { u"url"_s, service.url(u"/login"_s).toString() }, { u"method"_s, u"POST"_s },
                                { u"headers"_s, JSONObject { { u"Content-Type"_s, u"application/json"_s } } },
                                { u"body"_s, u"{\"password\":\"{{secret}}\"}"_s } } } };
        const JSONValue answer = awaitTask(executor.run(job));
        ASSERT_EQ(service.requests("/login").size(), 1u);
        // Shows that the password really arrived. Without this, an answer free of it would prove
        // nothing. It has no character that must be escaped in JSON, so it is expected unchanged.
        EXPECT_EQ(service.requests("/login")[0].body, "{\"password\":\"" + secret + "\"}");

        EXPECT_EQ(answer[u"body"_s], JSONValue(c.shownBody));
        // In the first case the body has 199990 + 18 = 200008 bytes, so the cut comes 10 bytes
        // into the password. The answer counts as truncated, yet shows a whole "[password]" and no
        // stray beginning.
        EXPECT_EQ(answer[u"truncated"_s], JSONValue(c.body.size() > 200000));
        // A null string marks a case without a Location header. An empty one would be compared.
        if (!c.shownLocation.isNull())
            EXPECT_EQ((*answer[u"headers"_s])[u"location"_s], JSONValue(c.shownLocation));
        leaks.answer(answer);
        for (const QString& line : log->lines)
            leaks.answer(line);
        EXPECT_TRUE(leaks.places().isEmpty()) << leaks.places().join(u", "_s).toStdString();
    }
}

} // namespace
