// "keychain.use" in process: the request rules, the request built, and the answer cleaned.
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Keychain/HTTPSending.h"
#include "MacBridge/Keychain/KeychainExecutor.h"
#include "MacBridge/Keychain/LoginKeychain.h"
#include "MacKit/Safari/PasswordForms.h"
#include "Platform/MemoryKeychain.h"
#include "support/Await.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = KeychainItemID::Kind;

// Keeps the activity lines in the order they were logged. The log task never suspends, so the
// lines are already there for a test to compare once a job has run.
struct Lines : ActionLogger {
    QStringList lines;
    QCoro::Task<void> log(QString line) override
    {
        lines << line;
        co_return;
    }
};

// Records what would go out and answers with `answer`.
struct RecordingSender : HTTPSending {
    // Requests pile up here over a whole test, so one empty check at the end covers several jobs
    // run before it.
    std::vector<HTTPRequest> sent;
    Answer answer { 200, {}, "ok", 2 };
    // The number of body bytes the executor last asked the sender to keep. It is only noted here:
    // the answer's body is handed back uncut, whatever its length.
    qint64 kept = 0;
    QCoro::Task<Answer> send(HTTPRequest request, qint64 keep) override
    {
        sent.push_back(std::move(request));
        kept = keep;
        // A copy: a member named in co_return is moved from.
        const Answer given = answer;
        co_return given;
    }
};

// The login keychain, counting the passwords read.
struct CountingStore : LoginKeychain {
    using LoginKeychain::LoginKeychain;
    // Mutable because secret is const in the base class, yet each read has to be counted.
    mutable int reads = 0;
    QByteArray secret(const KeychainItemID& item) const override
    {
        ++reads;
        return LoginKeychain::secret(item);
    }
};

// Runs a real executor over an in-memory keychain and a sender that only records, so no test here
// touches the network or the user's own keychain. GoogleTest builds a new fixture for each test,
// so the read count, the sent requests and the log lines start out empty.
class KeychainUseTest : public ::testing::Test {
protected:
    // The parts are declared further down but have default initializers, so they already exist
    // when this body runs. The executor shares ownership of them, which lets a test look at the
    // same store, sender and log after a job has finished.
    KeychainUseTest()
    {
        KeychainExecutor::Parts parts;
        parts.store = store;
        parts.sender = sender;
        // Consent is granted at once, and isOn below says the feature is on, so a refusal in these
        // tests comes from the request or the password and not from the user.
        parts.authenticate = [](QString) -> QCoro::Task<bool> { co_return true; };
        parts.log = log;
        parts.isOn = [] { return true; };
        parts.bundleIdentifier = u"app.tandrel"_s;
        executor = std::make_unique<KeychainExecutor>(std::move(parts));
    }
    // Stores the password and gives back the ID a job needs to name it. The defaults make a
    // website item for the account ada, and adding the same kind, service and account twice in one
    // test would throw.
    KeychainItemID save(const QString& service, const QByteArray& secret, const QString& account = u"ada"_s,
        Kind kind = Kind::internet)
    {
        const KeychainItemID item { kind, service, account };
        store->add(item, std::nullopt, secret);
        return item;
    }
    // Wraps a request the way the executor reads it: the encoded item under "id" and the request
    // itself under "request". An empty request is a valid argument here and is used to reach the
    // address rule.
    static Job use(const KeychainItemID& item, JSONObject request)
    {
        Job job;
        job.id = u"use-1"_s;
        job.kind = JobKind::keychainUse;
        job.autonomous = true;
        job.args = JSONObject { { u"id"_s, item.encoded() }, { u"request"_s, std::move(request) } };
        return job;
    }
    // Runs the job to its end and gives its error, so a test can compare the sentence and the
    // error code in one go.
    std::optional<ExecutorError> failure(const Job& job) { return executorErrorOf(executor->run(job)); }

    std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>(std::make_shared<MemoryKeychain>());
    std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
    std::shared_ptr<Lines> log = std::make_shared<Lines>();
    std::unique_ptr<KeychainExecutor> executor;
};

// The answer as the sender gives it, the body kept to what the executor asks for.
JSONValue redacted(int status, const std::map<QString, QString>& headers, const QByteArray& body, const QByteArray& secret)
{
    // The body is cut to what the executor would have the sender keep, but its full size is passed
    // along as well. The size reported for a body that isn't text therefore counts the bytes that
    // were cut off too.
    const PasswordMatcher password(secret);
    return KeychainExecutor::redactedAnswer(status, headers, body.left(KeychainExecutor::keptBody(password)), body.size(), password);
}

// With the default headers the request is valid apart from its address, so a case that changes
// only the address can fail only because of the address.
JSONObject headerRequest(const QString& url, JSONObject headers = { { u"Authorization"_s, u"Bearer {{secret}}"_s } })
{
    return { { u"url"_s, url }, { u"headers"_s, std::move(headers) } };
}

// Every rule here can be judged from the request and the item's name alone, so it has to be
// applied before the password is read. Each case breaks one rule and expects that rule's own
// sentence.
TEST_F(KeychainUseTest, RefusedRequestsNeverReadTheKeychain)
{
    const KeychainItemID bank = save(u"bank.example"_s, "hunter22");
    const KeychainItemID sub = save(u"login.bank.example"_s, "hunter22");
    const KeychainItemID word = save(u"Bank"_s, "hunter22", u"ada"_s, Kind::generic);
    // The line break sits in the account and not in the request. The header "{{account}}" looks
    // harmless as written, so the check has to see the value after the account is put in.
    const KeychainItemID breaking = save(u"www.bank.example"_s, "hunter22", u"ada\nHost: evil.example"_s);
    const QString notHTTPS = u"\"request.url\" must be an https address."_s;
    const QString outOfAddress = u"Keep the password out of the address."_s;
    const QString elsewhere = u"This password belongs to bank.example and can only be sent to that exact address, not to %1."_s;
    const QString lineBreak = u"The header “%1” holds a line break or a NUL character, so it can't be sent."_s;
    // The default Authorization header already holds one {{secret}}, and the body adds another.
    // The uses are counted over headers and body together, so this makes two.
    JSONObject twice = headerRequest(u"https://bank.example/"_s);
    twice.emplace(u"body"_s, u"pw={{secret}}"_s);
    // The header's value is a number, not text, so it can't carry the placeholder and the request
    // has none at all.
    JSONObject none = headerRequest(u"https://bank.example/"_s, { { u"Authorization"_s, 5 } });
    // Header names as long as an agent likes: an error quotes their start.
    const QString longName = QString(300'000, u'X');
    // A quoted name stops after 200 characters and an ellipsis follows. In the case that starts
    // with "Proxy-", those 6 characters count too, which leaves room for 194 of the X's.
    const QString longStart = QString(200, u'X') + u'…';
    JSONObject method = headerRequest(u"https://bank.example/"_s);
    // The method is the first word of an HTTP request, so a line break inside it would end the
    // request line early and let the rest pass as headers.
    method.emplace(u"method"_s, u"GET / HTTP/1.1\r\nHost: evil.example\r\nX:"_s);
    struct Case {
        const char* name;
        KeychainItemID item;
        JSONObject request;
        QString error;
    } cases[] = {
        { "no request", bank, {}, notHTTPS },
        { "HTTPS in capitals", bank, headerRequest(u"HTTPS://bank.example/"_s), notHTTPS },
        { "plain http", bank, headerRequest(u"http://bank.example/"_s), notHTTPS },
        { "no host", bank, headerRequest(u"https:///x"_s), notHTTPS },
        { "user information", bank, headerRequest(u"https://ada@bank.example/"_s), outOfAddress },
        { "the placeholder in the address", bank, headerRequest(u"https://bank.example/?pw={{secret}}"_s), outOfAddress },
        { "not a website", word, headerRequest(u"https://bank.example/"_s),
            u"“Bank” isn't a website, so its password can't be sent anywhere. Save it with the website name to use it."_s },
        { "another subdomain", bank, headerRequest(u"https://api.Bank.example/"_s), elsewhere.arg(u"api.bank.example"_s) },
        { "a parent domain", sub, headerRequest(u"https://bank.example/"_s),
            u"This password belongs to login.bank.example and can only be sent to that exact address, not to bank.example."_s },
        { "Proxy-Authorization", bank, headerRequest(u"https://bank.example/"_s, { { u"Proxy-Authorization"_s, u"{{secret}}"_s } }),
            u"The header “Proxy-Authorization” can't be set in this request."_s },
        { "host with a blank", bank, headerRequest(u"https://bank.example/"_s, { { u"host "_s, u"x"_s }, { u"A"_s, u"{{secret}}"_s } }),
            u"The header “host ” can't be set in this request."_s },
        { "a name that is no token", bank, headerRequest(u"https://bank.example/"_s, { { u"X-A\r\nHost"_s, u"{{secret}}"_s } }),
            u"The header name “X-A\r\nHost” isn't valid."_s },
        { "a long refused name", bank, headerRequest(u"https://bank.example/"_s, { { u"Proxy-"_s + longName, u"{{secret}}"_s } }),
            u"The header “Proxy-"_s + QString(194, u'X') + u"…” can't be set in this request."_s },
        { "a long name that is no token", bank, headerRequest(u"https://bank.example/"_s, { { longName + u' ', u"{{secret}}"_s } }),
            u"The header name “"_s + longStart + u"” isn't valid."_s },
        { "a long name with CRLF in its value", bank, headerRequest(u"https://bank.example/"_s, { { longName, u"{{secret}}\r\n"_s } }),
            lineBreak.arg(longStart) },
        { "CRLF in a value", bank, headerRequest(u"https://bank.example/"_s, { { u"X-A"_s, u"{{secret}}\r\nHost: evil.example"_s } }),
            lineBreak.arg(u"X-A"_s) },
        { "an account holding LF", breaking, headerRequest(u"https://bank.example/"_s, { { u"A"_s, u"{{secret}}"_s }, { u"X-User"_s, u"{{account}}"_s } }),
            lineBreak.arg(u"X-User"_s) },
        { "CRLF in the method", bank, method, u"\"request.method\" must be an HTTP method such as GET or POST."_s },
        { "no placeholder", bank, none, u"Put {{secret}} in a header or the body where the password goes."_s },
        { "the placeholder twice", bank, twice, u"Use {{secret}} exactly once in the request."_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure(use(c.item, c.request)), ExecutorError(c.error, ErrorCode::failed)) << c.name;
    // Looked at after the loop, because the counter adds up: a single case that read the password
    // before refusing would show here. Reading may bring up the keychain's prompt, which a request
    // that can't be sent should not cause.
    EXPECT_EQ(store->reads, 0);
    EXPECT_TRUE(sender->sent.empty());
}

// Unlike the rules above, this one depends on the password itself, so it can be applied only after
// the keychain has been read. It still has to come before anything is sent.
TEST_F(KeychainUseTest, APasswordThatWouldBreakAHeaderGoesOnlyInTheBody)
{
    const KeychainItemID broken = save(u"bank.example"_s, "two\nlines");
    // The length is given because a QByteArray made from a plain literal stops at the first NUL
    // and would hold just "nul". The 8 bytes are three letters, the NUL and four letters.
    const KeychainItemID nul = save(u"www.bank.example"_s, QByteArray("nul\0here", 8));
    EXPECT_EQ(failure(use(broken, headerRequest(u"https://bank.example/"_s))),
        ExecutorError(u"That password has a line break, so it can't go in a header. Put {{secret}} in the body."_s, ErrorCode::failed));
    EXPECT_EQ(failure(use(nul, headerRequest(u"https://bank.example/"_s))),
        ExecutorError(u"That password holds a NUL character, so it can't go in a header. Put {{secret}} in the body."_s, ErrorCode::failed));
    EXPECT_TRUE(sender->sent.empty());
    awaitTask(executor->run(use(broken, { { u"url"_s, u"https://www.bank.example/login"_s }, { u"body"_s, u"{{secret}}"_s } })));
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(sender->sent[0].body, QByteArray("two\nlines"));
}

// Calls the two static steps directly, without a store or a sender: request checks the arguments
// against the item, and urlRequest then fills in the password and the account. The password holds
// a blank, a quote and a backslash, so a wrong escaping shows.
TEST_F(KeychainUseTest, PutsThePasswordAndTheAccountInAsTheContentTypeWants)
{
    const KeychainItemID item { Kind::internet, u"bank.example"_s, u"a&b c"_s };
    const auto built = [&](JSONObject headers, QString body) {
        JSONObject object { { u"url"_s, u"https://bank.example/login?u={{account}}"_s }, { u"method"_s, u"PATCH"_s },
            { u"headers"_s, std::move(headers) }, { u"body"_s, std::move(body) } };
        return KeychainExecutor::urlRequest(KeychainExecutor::request(Args(JSONObject { { u"request"_s, object } }), item),
            "p \"w\\", item.account);
    };
    // The content type is recognised despite its capitals and the charset after it. In the body
    // "a&b c" becomes "a%26b%20c", since a bare & would start a new field, while the X-User header
    // gets the account unescaped. X-Count is a number and is left out of the headers.
    const HTTPRequest form = built({ { u"Content-Type"_s, u"application/X-WWW-Form-Urlencoded; charset=utf-8"_s },
                                       { u"X-User"_s, u"{{account}}"_s }, { u"X-Count"_s, 3 } },
        u"user={{account}}&pw={{secret}}"_s);
    EXPECT_EQ(form.body, QByteArray("user=a%26b%20c&pw=p%20%22w%5C"));
    EXPECT_EQ(form.method, "PATCH");
    EXPECT_EQ(form.url, QUrl(u"https://bank.example/login?u={{account}}"_s)) << "the address is sent as written";
    EXPECT_EQ(form.headers, (std::vector<std::pair<QByteArray, QByteArray>> {
                                { "Content-Type", "application/X-WWW-Form-Urlencoded; charset=utf-8" }, { "X-User", "a&b c" } }));
    // The request names no timeout, so this is what it gets by itself.
    EXPECT_EQ(form.timeout, std::chrono::seconds(30));

    // The header name is in lower case here and still selects JSON escaping. The body is parsed
    // before it is compared, so any valid way to escape the quote and the backslash passes.
    const HTTPRequest json = built({ { u"content-type"_s, u"application/json"_s } }, uR"({"user":"{{account}}","pw":"{{secret}}"})"_s);
    EXPECT_EQ(JSONValue::parse(QString::fromUtf8(*json.body)),
        JSONValue::object({ { u"user"_s, u"a&b c"_s }, { u"pw"_s, u"p \"w\\"_s } }));
    EXPECT_EQ(built({}, u"{{secret}}"_s).body, QByteArray("p \"w\\")) << "without a content type, as it is";
}

// Account and password each contain the other's placeholder. Filling them in one after the other
// would turn "{{account}}:{{secret}}" into "ada{{secret}}:{{secret}}" and then put the password in
// twice. The template has to be walked once, with inserted text left alone.
TEST_F(KeychainUseTest, AValuePutInIsNeverSearchedForTheOtherPlaceholder)
{
    const KeychainItemID item { Kind::internet, u"bank.example"_s, u"ada{{secret}}"_s };
    using Headers = std::vector<std::pair<QByteArray, QByteArray>>;
    struct Case {
        const char* name;
        JSONObject headers;
        QString body;
        Headers sentHeaders;
        QByteArray sentBody;
    } cases[] = {
        { "the password in a header", { { u"Authorization"_s, u"{{secret}}"_s }, { u"X-User"_s, u"{{account}}"_s } }, u"u={{account}}"_s,
            { { "Authorization", "pw{{account}}" }, { "X-User", "ada{{secret}}" } }, "u=ada{{secret}}" },
        { "the password in the body", { { u"X-User"_s, u"{{account}}"_s } }, u"{{account}}:{{secret}}"_s,
            { { "X-User", "ada{{secret}}" } }, "ada{{secret}}:pw{{account}}" },
    };
    for (const Case& c : cases) {
        const JSONObject object { { u"url"_s, u"https://bank.example/"_s }, { u"headers"_s, c.headers }, { u"body"_s, c.body } };
        // The rule of exactly one {{secret}} looks at the request as written. The account's own
        // "{{secret}}" is not counted, or both cases would be refused.
        const HTTPRequest http = KeychainExecutor::urlRequest(
            KeychainExecutor::request(Args(JSONObject { { u"request"_s, object } }), item), "pw{{account}}", item.account);
        EXPECT_EQ(http.headers, c.sentHeaders) << c.name;
        EXPECT_EQ(http.body, c.sentBody) << c.name;
    }
}

TEST_F(KeychainUseTest, TheAnswerKeepsNoFormOfThePassword)
{
    // The blank and the & are written differently in URLs, forms and HTML, and the answer below
    // mixes these with changes of case. Server is dropped altogether. Set-Cookie is cut down to
    // names: it is split at commas, the one inside the date included, and each piece is kept up to
    // its first "=", so the date's remainder, which has none, stays whole.
    const QByteArray secret = "Sec ret&1";
    const JSONValue answer = redacted(401,
        { { u"WWW-Authenticate"_s, u"Basic realm=\"SEC RET&1\""_s }, { u"Server"_s, u"Sec ret&1"_s },
            { u"Set-Cookie"_s, u"sid=abc; Expires=Wed, 21 Oct 2026 07:28:00 GMT, theme=dark"_s },
            { u"Location"_s, u"/x?p=Sec+ret%261&q=U2VjIHJldCYx"_s } },
        "echo: Sec%20ret%261 sec ret&amp;1 SEC RET&1", secret);
    EXPECT_EQ(answer, JSONValue::object({ { u"status"_s, 401 },
                          { u"headers"_s, JSONValue::object({ { u"www-authenticate"_s, u"Basic realm=\"[password]\""_s },
                                              { u"set-cookie-names"_s, u"sid, 21 Oct 2026 07:28:00 GMT, theme"_s },
                                              { u"location"_s, u"/x?p=[password]&q=[password]"_s } }) },
                          { u"body"_s, u"echo: [password] [password] [password]"_s }, { u"truncated"_s, false },
                          { u"note"_s, u"The password was filled in on the user's Mac and taken out of this answer."_s } }))
        << JSCompatibleJSON::stringify(answer).toStdString();

    EXPECT_EQ(redacted(200, {}, "abc and ABC", "abc")[u"body"_s], JSONValue(u"abc and ABC"_s))
        << "a password of 3 characters stays";
    // The é takes two bytes, and the limit of 200000 falls between them: 199999 + 1. What would be
    // shown is then no longer valid UTF-8, so the answer gives the full size, 199999 + 2 = 200001,
    // in place of the text.
    const QByteArray cut = QByteArray(199999, 'a') + "\xc3\xa9";
    EXPECT_EQ(redacted(200, {}, cut, "x")[u"body"_s], JSONValue(u"[200001 bytes, not text]"_s));
}

TEST_F(KeychainUseTest, SendsAndLogsTheHost)
{
    const KeychainItemID item = save(u"bank.example"_s, "hunter22");
    // A redirect is handed back as the answer. The executor doesn't go on to the Location, which
    // is why just one request is expected below.
    sender->answer = { 302, { { u"Location"_s, u"https://bank.example/home"_s } }, "" };
    const JSONValue answer = awaitTask(executor->run(use(item, headerRequest(u"https://WWW.bank.example/api"_s))));
    EXPECT_EQ(answer[u"status"_s], JSONValue(302));
    ASSERT_EQ(sender->sent.size(), 1u);
    EXPECT_EQ(sender->sent[0].headers, (std::vector<std::pair<QByteArray, QByteArray>> { { "Authorization", "Bearer hunter22" } }));
    // "hunter22" has 8 bytes, so the limit is 200000 + 96 = 200096. Without the extra bytes, an
    // echo starting just before the cut would be split, and its first half would not be recognised
    // as the password.
    EXPECT_EQ(sender->kept, 200000 + 8 * 12) << "what is shown, and room for the longest writing of the password past it";
    EXPECT_EQ(log->lines, QStringList { u"Used the keychain password for “bank.example” to reach www.bank.example: HTTP 302"_s });
}

} // namespace
