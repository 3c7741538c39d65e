#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JobKind.h"
#include "HeadlessHarness.h"
#include "MacKit/Crypto/SHA1.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The device program with its keychain, paired and linked to the service. Jobs are sent to run
// unasked unless a test says otherwise.
class KeychainEndToEndTest : public HeadlessHarness {
protected:
    KeychainEndToEndTest() { serveDevice(); }

    void startLinked(QStringList arguments)
    {
        start(QStringList { "--pair", "ABCD-2345", "--name", "Studio" } + arguments);
        ASSERT_TRUE(link.hello()) << errors.constData();
    }
    std::optional<JSONValue> answer(const JobKind& kind, JSONObject args)
    {
        return link.ask(QStringLiteral("job-%1").arg(++jobs), kind.rawValue, std::move(args), true);
    }
    std::string ask(const JobKind& kind, JSONObject args = {}) { return outcome(answer(kind, std::move(args))); }
    // "service/account" of each listed item, or the whole answer when it listed none.
    std::string listed(JSONObject args = {})
    {
        const auto message = answer(JobKind::keychainList, std::move(args));
        const auto result = message ? (*message)["result"] : std::nullopt;
        const auto items = result ? (*result)["items"] : std::nullopt;
        if (!items || !items->array())
            return outcome(message);
        std::string names;
        for (const JSONValue& item : *items->array())
            names += (names.empty() ? "" : " ") + (*item["service"]->string() + "/" + *item["account"]->string()).toStdString();
        return names + ((*result)["truncated"] == JSONValue(true) ? " (truncated)" : "");
    }
    QString idOf(const std::optional<JSONValue>& message)
    {
        const auto result = message ? (*message)["result"] : std::nullopt;
        const auto id = result ? (*result)["id"] : std::nullopt;
        return id && id->string() ? *id->string() : QString();
    }

    JobLink link { service };
    int jobs = 0;
};

const std::vector<std::pair<JobKind, JSONObject>> everyKind {
    { JobKind::keychainList, {} },
    { JobKind::keychainUse, {} },
    { JobKind::keychainAdd, { { "service", "example.com" }, { "account", "me" }, { "value", "pw" } } },
    { JobKind::keychainUpdate, { { "id", "x" } } },
    { JobKind::keychainDelete, { { "id", "x" } } },
    { JobKind::keychainAudit, {} },
    { JobKind::keychainFill, {} },
};

} // namespace

TEST_F(KeychainEndToEndTest, WithTheSwitchOffEveryKindIsRefused)
{
    startLinked({});
    EXPECT_FALSE(link.capabilities().contains("keychain")) << link.capabilities().join(' ').toStdString();
    for (const auto& [kind, args] : everyKind)
        EXPECT_EQ(ask(kind, args),
            failure("Keychain is turned off in the Tandrel app on this Mac. Only the user can turn it on there.", "failed"))
            << kind.rawValue.toStdString() << "\n" << errors.constData();
}

TEST_F(KeychainEndToEndTest, AddsListsChangesAndDeletesPasswords)
{
    startLinked({ "--on", "keychain" });
    EXPECT_TRUE(link.capabilities().contains("keychain")) << link.capabilities().join(' ').toStdString();
    EXPECT_EQ(listed(), "") << "the device's own token and switches are never listed\n" << errors.constData();

    const auto add = [&](const char* kind, const char* service, const char* account) {
        return answer(JobKind::keychainAdd, { { "kind", kind }, { "service", service }, { "account", account }, { "value", "hunter2" } });
    };
    const QString bank = idOf(add("generic", "Bank", "me"));
    ASSERT_FALSE(bank.isEmpty()) << errors.constData();
    add("internet", "example.com", "b");
    add("internet", "example.com", "a");
    add("generic", "😀 diary", "me");
    add("generic", "\xEF\xBC\x81wide", "me");
    EXPECT_EQ(listed(), "Bank/me example.com/a example.com/b ！wide/me 😀 diary/me") << "code-point order across both kinds";
    EXPECT_EQ(listed({ { "query", "EXAMPLE" }, { "limit", 1 } }), "example.com/a (truncated)");
    EXPECT_EQ(ask(JobKind::keychainAdd, { { "service", "Bank" }, { "account", "me" }, { "value", "again" } }),
        failure("An item with that name and account already exists. Use keychain_update.", "failed"));

    for (const JSONValue& length : { JSONValue(12), JSONValue(128), JSONValue(12.9) }) {
        const auto made = answer(JobKind::keychainUpdate, { { "id", bank }, { "generate", length } });
        EXPECT_EQ(idOf(made).isEmpty(), false) << outcome(made);
        EXPECT_EQ((*(*made)["result"])["generated"], JSONValue(true));
    }
    for (const JSONValue& length : { JSONValue(11), JSONValue(129), JSONValue(1e300) })
        EXPECT_EQ(ask(JobKind::keychainUpdate, { { "id", bank }, { "generate", length } }), failure("\"generate\" is 12 to 128.", "failed"));
    EXPECT_EQ(ask(JobKind::keychainAdd, { { "service", "app.tandrel.backup" }, { "account", "me" }, { "generate", 20 } }),
        failure("That name is reserved on this Mac.", "failed"));

    EXPECT_EQ(ask(JobKind::keychainDelete, { { "id", bank } }), success({ { "account", "me" }, { "deleted", true }, { "service", "Bank" } }));
    EXPECT_EQ(listed({ { "query", "bank" } }), "");
    EXPECT_TRUE(waitUntil([&] { return activity().contains("action: Deleted the keychain password for “Bank” (me)"); }))
        << activity().join('\n').toStdString();
    EXPECT_EQ(errors.indexOf("hunter2"), -1) << "no password reaches the log";
}

TEST_F(KeychainEndToEndTest, AJobApprovedElsewhereStillNeedsThePersonHere)
{
    startLinked({ "--on", "keychain" });
    JSONObject job { { "id", "approved" }, { "kind", JobKind::keychainList.rawValue }, { "args", JSONObject {} },
        { "needsConfirm", false }, { "expiresAt", liveUntil() },
        { "approval", JSONObject { { "decision", "approved" }, { "deviceId", "phone" }, { "at", 1 } } } };
    link.peer.sendText(JSCompatibleJSON::utf8(JSONValue(JSONObject { { "type", "job" }, { "job", std::move(job) } })));
    ASSERT_TRUE(waitUntil([&] { return link.firstResults.contains("approved"); })) << errors.constData();
    EXPECT_EQ(outcome(link.firstResults.at("approved")), failure("The user didn't confirm with Touch ID or the Mac password.", "failed"));
}

TEST_F(KeychainEndToEndTest, AuditsWithTheBreachServiceTheInformationListNames)
{
    writeInfo(QStringLiteral(R"({"CFBundleIdentifier":"app.tandrel.test","CFBundleDisplayName":"Tandrel",)"
                             R"("CFBundleShortVersionString":"1.0","CFBundleVersion":"7","BridgeConnectorURL":"%1",)"
                             R"("BreachCheckRangeURL":"%2"})")
                  .arg(service.url().toString(), service.url("/range/").toString()));
    // The range API knows one password; every other prefix gets an empty answer.
    const QString breached = "Tr0ub4dor&3-horse";
    const QString digest = SHA1::upperHex(breached.toUtf8());
    for (const QString& password : { QString("Tr0ub4dor&3-horse"), QString("Shared!Secret#42"), QString("abc") })
        service.on("GET", "/range/" + SHA1::upperHex(password.toUtf8()).left(5).toLatin1(),
            Reply { 200, password == breached ? digest.mid(5).toLatin1() + ":1234\r\n" : QByteArray(), {} });
    startLinked({ "--on", "keychain" });

    const auto add = [&](const char* service, const QString& value) {
        return ask(JobKind::keychainAdd, { { "service", service }, { "account", "me" }, { "value", value } });
    };
    add("forum.example", breached);
    add("bank.example", "Shared!Secret#42");
    add("shop.example", "Shared!Secret#42");
    add("notes.example", "abc");

    const auto message = answer(JobKind::keychainAudit, { { "check_breaches", true } });
    ASSERT_TRUE(message) << errors.constData();
    const JSONValue result = (*message)["result"].value_or(JSONValue());
    const auto part = [&](const char* key) { return JSCompatibleJSON::stringify(result[key].value_or(JSONValue())).toStdString(); };
    EXPECT_EQ(part("summary"), R"({"breached":1,"old":0,"reused":2,"weak":1})") << outcome(message);
    EXPECT_EQ(part("breach_check"), "true");
    EXPECT_EQ(part("checked"), "4");
    QStringList flags;
    for (const JSONValue& finding : result["findings"].value_or(JSONValue()).arrayValue().value_or(JSONArray {}))
        flags << *finding["title"]->string() + ":" + JSCompatibleJSON::stringify(*finding["flags"]) + ":"
                + JSCompatibleJSON::stringify(finding["reused_group"].value_or(JSONValue()));
    EXPECT_EQ(flags, (QStringList { R"(forum.example:["breached"]:null)", R"(bank.example:["reused"]:1)",
                         R"(shop.example:["reused"]:1)", R"(notes.example:["weak"]:null)" }));
    EXPECT_FALSE(part("note").empty());
    EXPECT_EQ(part("not_checked_note"),
        "\"Items another app saved: macOS asks the user before Tandrel may read each one, so they were skipped.\"");
    EXPECT_EQ(JSCompatibleJSON::stringify(result).indexOf(digest.mid(5)), -1) << "no digest in the answer";

    EXPECT_TRUE(waitUntil([&] {
        return activity().contains("action: Checked 4 passwords in the keychain: 4 with problems (breach check on)");
    })) << activity().join('\n').toStdString();
    const auto asked = service.requests();
    int ranges = 0;
    for (const auto& request : asked) {
        if (!request.target.startsWith("/range/"))
            continue;
        ++ranges;
        EXPECT_EQ(request.target.size(), QByteArray("/range/").size() + 5) << request.target.constData();
    }
    EXPECT_EQ(ranges, 3) << "one request per prefix of the three distinct passwords";

    EXPECT_EQ(ask(JobKind::keychainAudit, { { "source", "passwords_export" } }),
        failure("This Mac can't open a Passwords export yet. Update the Tandrel app.", "failed"));
}

TEST_F(KeychainEndToEndTest, ARangeAddressThatIsNotHttpsIsIgnored)
{
    writeInfo(QStringLiteral(R"({"CFBundleIdentifier":"app.tandrel.test","CFBundleDisplayName":"Tandrel",)"
                             R"("CFBundleShortVersionString":"1.0","CFBundleVersion":"7","BridgeConnectorURL":"%1",)"
                             R"("BreachCheckRangeURL":"http://127.0.0.1:9/range/"})")
                  .arg(service.url().toString()));
    startLinked({ "--on", "keychain" });
    EXPECT_TRUE(waitUntil([&] { return errors.contains("BreachCheckRangeURL"); })) << errors.constData();
}


TEST_F(KeychainEndToEndTest, UsesAPasswordInOneRequestAndCleansTheAnswer)
{
    startLinked({ "--on", "keychain" });
    const auto saved = [&](const char* account, const QString& password) {
        return idOf(answer(JobKind::keychainAdd,
            { { "kind", "internet" }, { "service", "127.0.0.1" }, { "account", account }, { "value", password } }));
    };
    const QString spaced = saved("spaced", "open sesame");
    const QString quoted = saved("quoted", "q\"uo\\te");
    const QString sharp = saved("sharp", "straße22");
    ASSERT_FALSE(spaced.isEmpty() || quoted.isEmpty() || sharp.isEmpty()) << errors.constData();

    const QString base = QStringLiteral("https://127.0.0.1:%1").arg(service.port());
    const auto use = [&](const QString& id, JSONObject request) {
        const auto message = answer(JobKind::keychainUse, { { "id", id }, { "request", std::move(request) } });
        EXPECT_TRUE(message && (*message)["ok"] == JSONValue(true)) << outcome(message);
        return message && (*message)["result"] ? *(*message)["result"] : JSONValue();
    };
    // Echoes the body as it came, with "+" for "%20", or in upper case, by the request's path.
    for (const QByteArray path : { "/echo", "/plus", "/upper" }) {
        service.on("POST", path, [path](const RecordedRequest& request) {
            QByteArray body = request.body;
            if (path == "/plus")
                body.replace("%20", "+");
            if (path == "/upper")
                body = QString::fromUtf8(body).toUpper().toUtf8();
            return Reply { 200, body, { { "Content-Type", "text/plain" }, { "X-Echo", body }, { "Date", "Tue, 29 Dec 2026 10:00:00 GMT" } } };
        });
    }

    const JSONObject formHeaders { { "Content-Type", "application/x-www-form-urlencoded" } };
    JSONValue echoed = use(spaced, { { "url", base + "/echo" }, { "method", "POST" }, { "headers", formHeaders }, { "body", "pw={{secret}}" } });
    EXPECT_EQ(service.requests("/echo").back().body, "pw=open%20sesame");
    EXPECT_EQ(echoed["body"], JSONValue("pw=[password]"));
    EXPECT_EQ(echoed["headers"], JSONValue::object({ { "content-type", "text/plain" }, { "date", "Tue, 29 Dec 2026 10:00:00 GMT" } }))
        << "only the five headers are shown";
    EXPECT_EQ(echoed["note"], JSONValue("The password was filled in on the user's Mac and taken out of this answer."));
    EXPECT_EQ(use(spaced, { { "url", base + "/plus" }, { "method", "POST" }, { "headers", formHeaders }, { "body", "pw={{secret}}" } })["body"],
        JSONValue("pw=[password]"));
    EXPECT_EQ(use(spaced, { { "url", base + "/upper" }, { "method", "POST" }, { "body", "{{secret}}" } })["body"], JSONValue("[password]"));
    EXPECT_EQ(use(sharp, { { "url", base + "/upper" }, { "method", "POST" }, { "body", "pw {{secret}}" } })["body"], JSONValue("PW [password]"))
        << "ß echoed as SS";

    use(quoted, { { "url", base + "/echo" }, { "method", "POST" }, { "headers", JSONObject { { "Content-Type", "application/json" } } },
                    { "body", "{\"password\":\"{{secret}}\"}" } });
    EXPECT_EQ(JSONValue::parse(QString::fromUtf8(service.requests("/echo").back().body)), JSONValue::object({ { "password", "q\"uo\\te" } }));

    service.on("GET", "/me", Reply { 200, "hello", { { "Set-Cookie", "sid=abc; Path=/" }, { "Set-Cookie", "theme=dark" } } });
    const JSONValue me = use(spaced, { { "url", base + "/me" }, { "headers", JSONObject { { "Authorization", "Bearer {{secret}}" } } } });
    EXPECT_EQ(service.requests("/me").back().header("Authorization"), QByteArray("Bearer open sesame"));
    EXPECT_EQ(me["headers"], JSONValue::object({ { "set-cookie-names", "sid, theme" } }));
    EXPECT_TRUE(waitUntil([&] { return activity().contains("action: Used the keychain password for “127.0.0.1” to reach 127.0.0.1: HTTP 200"); }))
        << activity().join('\n').toStdString();

    service.on("GET", "/big", Reply { 200, QByteArray(250000, 'a') });
    const JSONValue big = use(spaced, { { "url", base + "/big" }, { "headers", JSONObject { { "X-Key", "{{secret}}" } } } });
    EXPECT_EQ(big["body"]->string()->size(), 200000);
    EXPECT_EQ(big["truncated"], JSONValue(true));
    service.on("GET", "/binary", Reply { 200, QByteArray("\xff\xfe\x00\x01", 4) });
    EXPECT_EQ(use(spaced, { { "url", base + "/binary" }, { "headers", JSONObject { { "X-Key", "{{secret}}" } } } })["body"],
        JSONValue("[4 bytes, not text]"));

    service.on("GET", "/moved", Reply { 302, "", { { "Location", base.toUtf8() + "/target" } } });
    const JSONValue moved = use(spaced, { { "url", base + "/moved" }, { "headers", JSONObject { { "X-Key", "{{secret}}" } } } });
    EXPECT_EQ(moved["status"], JSONValue(302));
    EXPECT_EQ(moved["headers"], JSONValue::object({ { "location", base + "/target" } }));
    EXPECT_TRUE(service.requests("/target").empty()) << "a redirect is never followed";

    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    const std::string unreachable = ask(JobKind::keychainUse,
        { { "id", spaced }, { "request", JSONObject { { "url", QStringLiteral("https://127.0.0.1:%1/").arg(port) }, { "body", "{{secret}}" } } } });
    EXPECT_NE(unreachable.find("The device could not do it: The website couldn't be reached."), std::string::npos) << unreachable;

    for (const QString& secret : { QStringLiteral("open sesame"), QStringLiteral("open%20sesame"), QStringLiteral("straße22") }) {
        EXPECT_EQ(errors.indexOf(secret.toUtf8()), -1) << "no password reaches the log";
        EXPECT_FALSE(activity().join('\n').contains(secret));
    }
}
