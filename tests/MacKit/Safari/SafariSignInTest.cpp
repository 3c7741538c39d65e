// The sign-in fill through the real runner and the osascript stand-in, whose Safari is Chromium, on
// fixture pages of the test service.
#include "DeviceBridge/Model/JSONValue.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Actions/MacActions.h"
#include "MacKit/Safari/OsascriptSafari.h"
#include "MacKit/Safari/SafariControl.h"
#include "support/Await.h"
#include "support/SafariStandin.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 front = 4021;
constexpr qint64 other = 5377;

// Counts what a page would see of a fill: its submits, and the events of each field.
const QByteArray counters = R"(<script>
  window.submits = 0;
  window.events = [];
  document.addEventListener("submit", (e) => { e.preventDefault(); submits++; }, true);
  for (const name of ["input", "change"])
    document.addEventListener(name, (e) => events.push(e.target.id + " " + name), true);
</script>)";

const QByteArray signInPage = R"(<!doctype html><title>Bank</title>
<input id="search" placeholder="Search">
<form><input id="user" name="login"><input id="hidden" type="password" style="display:none">
<input id="pw" type="password"><button>Sign in</button></form>)"
    + counters;

const QByteArray signUpPage = R"(<!doctype html><title>Join</title>
<form><input id="user" type="email"><input id="first" type="password" autocomplete="new-password">
<input id="second" type="password" autocomplete="New-Password"></form>)"
    + counters;

const QByteArray accountPage = R"(<!doctype html><title>Step one</title>
<form><input id="user" name="who"><input id="off" disabled><button>Next</button></form>)"
    + counters;

class SafariSignInTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        standin = new test::SafariStandin;
        standin->page("/signin", signInPage);
        standin->page("/signup", signUpPage);
        standin->page("/account", accountPage);
        standin->page("/framed", R"(<!doctype html><iframe src="https://login.bank.example/signin"></iframe>)");
    }
    static void TearDownTestSuite()
    {
        delete standin;
        standin = nullptr;
    }
    void SetUp() override
    {
        standin->setOption(u"echo-program"_s, std::nullopt);
        standin->setWindows({ { front, { u"https://bank.example/signin"_s, u"http://plain.example/signin"_s,
                                            u"https://bank.example/signup"_s, u"https://bank.example/account"_s,
                                            u"https://bank.example/framed"_s } },
            { other, { u"https://www.bank.example/signin"_s } } });
    }
    SafariSignInFill fill(qint64 tab, const QByteArray& secret = "hunter2!", QStringList hosts = { u"bank.example"_s, u"www.bank.example"_s },
        qint64 window = front)
    {
        return awaitTask(control.fillSignIn(window, tab, std::move(hosts), u"ada@bank.example"_s, secret));
    }
    QString failure(qint64 tab, const QByteArray& secret = "hunter2!", QStringList hosts = { u"bank.example"_s },
        qint64 window = front)
    {
        try {
            fill(tab, secret, std::move(hosts), window);
        } catch (const ActionError& error) {
            return error.message();
        }
        return u"(no failure)"_s;
    }
    static QJsonValue inPage(qint64 tab, const QString& expression, qint64 window = front)
    {
        return standin->devTools().evaluate(standin->target(window, int(tab)), expression);
    }

    static test::SafariStandin* standin;
    double now = 1000;
    SafariControl control { std::make_shared<OsascriptSafari>(std::make_shared<MacActions>(Programs(standin->programs()))), {},
        [this] { return now; } };
};

test::SafariStandin* SafariSignInTest::standin = nullptr;

TEST_F(SafariSignInTest, FillsTheSignInFormAndNeverSubmitsIt)
{
    const QByteArray unusual = QString(u"a\u2028b\u2029\"c\\d😀"_s).toUtf8();
    EXPECT_EQ(fill(1, unusual), (SafariSignInFill { u"bank.example"_s, true, true }));
    EXPECT_EQ(inPage(1, u"document.getElementById('pw').value"_s).toString(), QString::fromUtf8(unusual));
    EXPECT_EQ(inPage(1, u"document.getElementById('user').value"_s).toString(), u"ada@bank.example"_s);
    EXPECT_EQ(inPage(1, u"document.getElementById('search').value + document.getElementById('hidden').value"_s).toString(), u""_s)
        << "only the form's own name field and a visible password field";
    EXPECT_EQ(inPage(1, u"events.join(',')"_s).toString(), u"user input,user change,pw input,pw change"_s);
    EXPECT_EQ(inPage(1, u"document.activeElement.id"_s).toString(), u"pw"_s);
    EXPECT_EQ(inPage(1, u"submits"_s).toInt(-1), 0);

    // A sign-up form marks every password field new: the first takes it.
    EXPECT_EQ(fill(3), (SafariSignInFill { u"bank.example"_s, true, true }));
    EXPECT_EQ(inPage(3, u"[first.value, second.value, user.value].join('|')"_s).toString(), u"hunter2!||ada@bank.example"_s);

    // The other host of the list, on another window.
    EXPECT_EQ(fill(1, "hunter2!", { u"bank.example"_s, u"WWW.Bank.Example"_s }, other).host, u"www.bank.example"_s);
}

TEST_F(SafariSignInTest, MarksTheTabAndItsSiteOnlyAfterAPassword)
{
    EXPECT_EQ(fill(4), (SafariSignInFill { u"bank.example"_s, true, false }));
    EXPECT_EQ(inPage(4, u"document.getElementById('user').value"_s).toString(), u"ada@bank.example"_s);
    EXPECT_EQ(inPage(4, u"submits"_s).toInt(-1), 0);
    EXPECT_FALSE(control.filled().isFresh(front, 4, u"https://bank.example"_s)) << "an account alone marks nothing";

    fill(1);
    now += 599;
    EXPECT_TRUE(control.filled().isFresh(front, 1, std::nullopt));
    EXPECT_TRUE(control.filled().isFresh(other, 9, u"HTTPS://Bank.Example"_s));
    EXPECT_FALSE(control.filled().isFresh(other, 9, u"https://www.bank.example"_s));
    now += 1;
    EXPECT_FALSE(control.filled().isFresh(front, 1, u"https://bank.example"_s));
}

TEST_F(SafariSignInTest, RefusesWhatItMustNotFill)
{
    const QString elsewhere = u"This tab shows bank.example, not the website this password belongs to, so nothing was filled."_s;
    struct Case {
        const char* name;
        qint64 tab;
        QByteArray secret;
        QStringList hosts;
        QString error;
        qint64 window = front;
    } cases[] = {
        { "an http page", 2, "hunter2!", { u"plain.example"_s }, u"Tandrel fills passwords only on https pages."_s },
        { "another host", 1, "hunter2!", { u"other.example"_s }, elsewhere },
        { "a parent domain", 1, "hunter2!", { u"example"_s }, elsewhere },
        { "only the first two hosts count", 1, "hunter2!", { u"a.example"_s, u"b.example"_s, u"bank.example"_s }, elsewhere },
        { "no such tab", 9, "hunter2!", { u"bank.example"_s }, u"That tab is no longer open."_s },
        { "no tab before the first", 0, "hunter2!", { u"bank.example"_s }, u"That tab is no longer open."_s },
        { "not UTF-8", 1, "\xff\xfe", { u"bank.example"_s }, u"That saved item isn't a text password, so it can't be filled in."_s },
        { "empty", 1, "", { u"bank.example"_s }, u"That saved item isn't a text password, so it can't be filled in."_s },
        { "no such window", 1, "hunter2!", { u"bank.example"_s }, u"That Safari window is no longer open."_s, 99 },
        { "a page without a form", 1, "hunter2!", { u"www.bank.example"_s },
            u"There is no sign-in form on this page. Open the site's sign-in page first."_s, other },
    };
    inPage(1, u"document.querySelector('form').remove(); document.getElementById('search').remove()"_s, other);
    for (const Case& c : cases)
        EXPECT_EQ(failure(c.tab, c.secret, c.hosts, c.window), c.error) << c.name;
    EXPECT_EQ(inPage(1, u"document.getElementById('pw').value"_s).toString(), u""_s);
    EXPECT_FALSE(control.filled().isFresh(front, 1, u"https://bank.example"_s));
}

TEST_F(SafariSignInTest, AFrameIsRefusedInsideThePage)
{
    // Hosts that the frame's page would match: only its being a frame refuses it.
    const QString call = SafariControl::signInCall({ u"login.bank.example"_s, u"bank.example"_s }, u"ada"_s, u"hunter2!"_s);
    const QJsonValue answer = standin->devTools().evaluate(standin->target(front, 5), call, u"https://login.bank.example"_s);
    EXPECT_EQ(JSONValue::parse(answer.toString()), JSONValue::object({ { u"error"_s, u"Tandrel fills only the page itself, never a frame inside it."_s } }));
}

TEST_F(SafariSignInTest, AnErrorQuotingTheProgramHoldsNoFormOfThePassword)
{
    standin->setOption(u"echo-program"_s, u"secret"_s);
    struct Case {
        const char* name;
        QByteArray secret;
        QString shard; // a piece of the password that must not come back
    } cases[] = {
        { "a quote and a backslash", "k\"7\\Vq9", u"Vq9"_s },
        // The error quotes the password across the point where the shown error is cut.
        { "longer than the error shown", QByteArray("Zq8-").repeated(175), u"Zq8-Zq8-"_s },
    };
    for (const Case& c : cases) {
        const QString error = failure(1, c.secret);
        EXPECT_TRUE(error.contains(u"[password]"_s)) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(error.contains(c.shard, Qt::CaseInsensitive)) << c.name << ": " << error.toStdString();
    }
}

} // namespace
