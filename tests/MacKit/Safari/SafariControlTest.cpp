#include "MacKit/Safari/SafariControl.h"

#include "MacKit/Actions/ActionError.h"
#include "MacKit/Safari/SafariScripting.h"
#include "support/Await.h"

#include <QJSEngine>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString notAWebPage = u"That tab isn't showing a web page (only https:// and http:// pages can be used)."_s;
const QString securityPage = u"That page holds your account security settings, so your AI agent never reads or acts on it."_s;

QString ownService(const QString& host)
{
    return host + u" is this app's own service, where your AI agent's access is granted and taken away, so your AI agent never reads or acts on it."_s;
}

QString passwords(const QString& host)
{
    return host + u" holds passwords or account security, so your AI agent never reads or acts on it."_s;
}

TEST(SafariGuardTest, RefusesWhatItMustAndNothingElse)
{
    const QStringList own { u"Connect.Example.com"_s, u""_s, u"vault.bitwarden.com"_s };
    struct Case {
        const char* name;
        QString url;
        std::optional<QString> refusal;
    } cases[] = {
        { "empty", u""_s, notAWebPage },
        { "about blank", u"about:blank"_s, notAWebPage },
        { "file", u"file:///etc/passwd"_s, notAWebPage },
        { "no host", u"https:///path"_s, notAWebPage },
        { "trailing dot", u"https://localhost./"_s, notAWebPage },
        { "escaped trailing dot", u"https://vault.bitwarden.com%2E/"_s, notAWebPage },
        { "backslash before the at sign", u"https://localhost\\@example.org/"_s, notAWebPage },
        { "ordinary page", u"https://shop.example/cart"_s, std::nullopt },
        { "fixed own host", u"https://tandrel.app/devices"_s, ownService(u"tandrel.app"_s) },
        { "own host in upper case", u"https://CONNECT.EXAMPLE.COM/x"_s, ownService(u"connect.example.com"_s) },
        { "subdomain of an own host", u"https://eu.connect.example.com/"_s, ownService(u"eu.connect.example.com"_s) },
        { "same letters without the dot", u"https://otherconnect.example.com/"_s, std::nullopt },
        { "own list wins over the password list", u"https://vault.bitwarden.com/"_s, ownService(u"vault.bitwarden.com"_s) },
        { "password manager", u"https://my.1password.com/vaults"_s, passwords(u"my.1password.com"_s) },
        { "password manager subdomain", u"https://x.passwords.google.com/"_s, passwords(u"x.passwords.google.com"_s) },
        { "not the vault", u"https://notbitwarden.com/"_s, std::nullopt },
        { "security page", u"https://github.com/settings/security"_s, securityPage },
        { "security page in another case", u"https://GitHub.com/Settings/SECURITY"_s, securityPage },
        { "below the security page", u"https://github.com/settings/security/keys"_s, securityPage },
        { "behind an account number", u"https://github.com/u/3/settings/security"_s, securityPage },
        { "behind an account number, below", u"https://myaccount.google.com/u/3/security/keys"_s, securityPage },
        { "the path followed by a hyphen", u"https://github.com/settings/security-log"_s, std::nullopt },
        { "the path followed by a letter", u"https://github.com/settings/securityx"_s, std::nullopt },
        { "a segment that is not a number", u"https://github.com/u/x/settings/security"_s, std::nullopt },
        { "a subdomain of the row's host", u"https://gist.github.com/settings/security"_s, std::nullopt },
        { "the rest of that host", u"https://github.com/settings/profile"_s, std::nullopt },
        { "query and fragment do not count", u"https://github.com/settings/security?tab=1#top"_s, securityPage },
        { "a query that names a page does not count", u"https://github.com/?next=/settings/security"_s, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafariControl::refusal(c.url, own), c.refusal) << c.name;
}

TEST(SafariGuardTest, InstanceUsesItsOwnHostsLowerCased)
{
    const SafariControl control(nullptr, { u"Help.Example.org"_s });
    EXPECT_EQ(control.ownHosts(), QStringList { u"help.example.org"_s });
    EXPECT_EQ(control.refusal(u"https://help.example.org/docs"_s), ownService(u"help.example.org"_s));
    EXPECT_EQ(control.refusal(u"https://example.org/"_s), std::nullopt);
}

TEST(SafariGuardTest, OriginDropsOnlyTheDefaultPort)
{
    struct Case {
        QString url;
        std::optional<QString> origin;
    } cases[] = {
        { u"https://Shop.Example/a?b#c"_s, u"https://shop.example"_s },
        { u"https://shop.example:443/a"_s, u"https://shop.example"_s },
        { u"HTTP://shop.example:80/"_s, u"http://shop.example"_s },
        { u"http://shop.example:8080/"_s, u"http://shop.example:8080"_s },
        { u"https://shop.example:80/"_s, u"https://shop.example:80"_s },
        { u"ftp://shop.example/"_s, std::nullopt },
        { u"localhost.:443"_s, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafariControl::origin(c.url), c.origin) << c.url.toStdString();
    EXPECT_EQ(SafariControl::host(u"https://Shop.Example:8443/"_s), u"shop.example"_s);
    EXPECT_EQ(SafariControl::host(u"https://localhost./"_s), std::nullopt);
}

class ScriptedSafari : public SafariScripting {
public:
    QCoro::Task<QString> runJXA(QString program, QStringList args) override
    {
        programs << program;
        arguments << args;
        if (failure)
            throw ActionError(*failure);
        co_return output;
    }

    QString output;
    std::optional<QString> failure;
    QStringList programs;
    QList<QStringList> arguments;
};

TEST(SafariControlTest, RunOpReadsTheAnswerObject)
{
    auto safari = std::make_shared<ScriptedSafari>();
    const SafariControl control(safari, {});
    const QString unreadable = u"Safari gave an answer Tandrel couldn't read."_s;
    struct Case {
        const char* name;
        QString output;
        std::optional<JSONValue> answer;
        std::optional<QString> error;
    } cases[] = {
        { "blanks around an empty list", u"  {\"tabs\":[]}\n"_s, JSONValue::object({ { u"tabs"_s, JSONArray {} } }), {} },
        { "an empty object", u"{}"_s, JSONObject {}, {} },
        { "an error that is a number", u"{\"error\":5}"_s, JSONValue::object({ { u"error"_s, 5 } }), {} },
        { "an error sentence", u"{\"error\":\"Unknown Safari operation.\"}"_s, {}, u"Unknown Safari operation."_s },
        { "an array", u"[1]"_s, {}, unreadable },
        { "null", u"null"_s, {}, unreadable },
        { "not JSON", u"{\"tabs\":"_s, {}, unreadable },
        { "nothing", u""_s, {}, unreadable },
    };
    for (const Case& c : cases) {
        safari->output = c.output;
        try {
            const JSONObject answer = awaitTask(control.runOp({ u"tabs"_s }));
            EXPECT_EQ(JSONValue(answer), c.answer) << c.name;
            EXPECT_FALSE(c.error) << c.name;
        } catch (const ActionError& error) {
            EXPECT_EQ(error.message(), c.error) << c.name;
        }
    }
    EXPECT_EQ(safari->programs.last(), SafariControl::bridgeProgram());
    EXPECT_EQ(safari->arguments.last(), QStringList { u"tabs"_s });
    EXPECT_TRUE(SafariControl::bridgeProgram().contains(u"function run(argv)"_s));

    safari->failure = u"Stopped by the user on the Mac."_s;
    EXPECT_THROW(awaitTask(control.runOp({ u"tabs"_s })), ActionError);
}

// The bridge program in a JavaScript engine against a Safari of plain objects: the parts of it that
// a browser page cannot show.
class BridgeProgram : public ::testing::Test {
protected:
    QJSEngine engine;
    void SetUp() override
    {
        engine.evaluate(uR"(
            var log = [];
            function FakeTab(url) { this.u = url; }
            FakeTab.prototype.url = function () { return this.u; };
            FakeTab.prototype.name = function () { return "T"; };
            var tabs = [new FakeTab("https://shop.example:443/cart"), new FakeTab("")];
            var win = { id: function () { return 42; }, tabs: function () { return tabs; },
                        currentTab: function () { return { index: function () { return 1; } }; } };
            tabs.forEach(function (t, i) { win.tabs[i] = t; });
            win.tabs[-1] = tabs[tabs.length - 1];
            var safari = {
                running: function () { return true; },
                windows: function () { return [win]; },
                doJavaScript: function (code) { log.push(code); return "{}"; }
            };
            safari.windows.byId = function (id) { if (id !== 42) throw new Error("gone"); return win; };
            function Application(name) { return safari; }
        )"_s);
        const QJSValue loaded = engine.evaluate(SafariControl::bridgeProgram());
        ASSERT_FALSE(loaded.isError()) << loaded.toString().toStdString();
    }
    JSONValue run(const QStringList& argv)
    {
        const QJSValue result = engine.globalObject().property(u"run"_s).call({ engine.toScriptValue(argv) });
        EXPECT_FALSE(result.isError()) << result.toString().toStdString();
        return JSONValue::parse(result.toString());
    }
};

TEST_F(BridgeProgram, ExpectedOriginIgnoresTheDefaultPort)
{
    EXPECT_EQ(run({ u"js"_s, u"42"_s, u"1"_s, u"https://shop.example"_s, u"1+1"_s }),
        JSONValue::object({ { u"url"_s, u"https://shop.example:443/cart"_s }, { u"result"_s, u"{}"_s } }));
    EXPECT_EQ(run({ u"js"_s, u"42"_s, u"1"_s, u"https://shop.example:8443"_s, u"1+1"_s })[u"error"_s],
        JSONValue(u"That tab now shows a different site than the one approved, so nothing was done. Read it again."_s));
    EXPECT_EQ(engine.evaluate(u"log.length"_s).toInt(), 1);
}

TEST_F(BridgeProgram, TabPositionsCountFromOne)
{
    // Safari's scripting reads -1 as the last tab; a missing tab must not become one.
    for (const QString& tab : { u""_s, u"0"_s, u"3"_s, u"1.5"_s })
        EXPECT_EQ(run({ u"url"_s, u"42"_s, tab })[u"error"_s], JSONValue(u"That tab is no longer open. List the tabs again."_s))
            << tab.toStdString();
    EXPECT_EQ(run({ u"url"_s, u"7"_s, u"1"_s })[u"error"_s],
        JSONValue(u"That Safari window is no longer open. List the tabs again."_s));
    EXPECT_EQ(run({ u"url"_s, u"42"_s, u"2"_s }), JSONValue::object({ { u"url"_s, u""_s } }));
}

} // namespace
