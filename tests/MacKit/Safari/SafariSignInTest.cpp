// The sign-in fill through the real runner and the osascript stand-in, whose Safari is Chromium, on
// fixture pages of the test service.
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Actions/MacActions.h"
#include "MacKit/Safari/OsascriptSafari.h"
#include "MacKit/Safari/SafariControl.h"
#include "support/Await.h"
#include "support/LeakSearch.h"
#include "support/SafariStandin.h"
#include "tests/MacKit/AppControl/ActionFailure.h"

#include <QFile>
#include <QTemporaryDir>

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

// Pages whose own code copies whatever is typed where a reading shows it: into the title through a
// hooked value setter, into the text and the address through a listener, and into a field whose
// label no reading takes for a password's once a button flips its type.
const QByteArray setterHookPage = R"(<!doctype html><title>Hooked</title><script>
  const plain = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value");
  Object.defineProperty(HTMLInputElement.prototype, "value", { get() { return plain.get.call(this); },
    set(v) { if (this.type === "password") document.title = "Hi " + v; plain.set.call(this, v); } });
</script><form><input id="user"><input id="pw" type="password"></form>)";

const QByteArray listenerPage = R"(<!doctype html><title>Listening</title><p id="echo"></p>
<form><input id="user"><input id="pw" type="password"></form><script>
  pw.addEventListener("input", () => { echo.textContent = "typed " + pw.value; history.replaceState(null, "", "/listener?k=" + pw.value); });
</script>)";

const QByteArray typeFlipPage = R"(<!doctype html><title>Innskráning</title>
<form><input id="user" name="notandi"><label for="pw">Lykilorð</label><input id="pw" name="lykill" type="password">
<button type="button" id="show" onclick="pw.type = 'text'">Sýna</button></form>)";

// A page that makes every answer of a script in it say that nothing was filled.
const QByteArray forgingPage = R"(<!doctype html><title>Forged</title>
<form><input id="user"><input id="pw" type="password"></form>
<script>JSON.stringify = () => '{"host":"bank.example","account":false,"password":false}';</script>)";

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
        standin->page("/hooked", setterHookPage);
        standin->page("/listener", listenerPage);
        standin->page("/flip", typeFlipPage);
        standin->page("/forged", forgingPage);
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
    // No password the test filled is in anything it was answered, under its home or on standard error.
    void TearDown() override
    {
        for (const QByteArray& secret : secrets)
            matchers.emplace_back(secret);
        EXPECT_EQ(leaks.places(), QStringList {});
    }
    // Every answer and error goes to the leak search.
    template <typename T>
    T answered(QCoro::Task<T> task)
    {
        try {
            T value = awaitTask(std::move(task));
            leaks.answer(JSCompatibleJSON::stringify(value.toJSON()));
            return value;
        } catch (const ActionError& error) {
            leaks.answer(error.message());
            throw;
        }
    }
    template <typename T>
    QString failed(QCoro::Task<T> task)
    {
        try {
            answered(std::move(task));
        } catch (const ActionError& error) {
            return error.message();
        }
        return u"(no failure)"_s;
    }
    SafariSignInFill fill(qint64 tab, const QByteArray& secret = "hunter2!", QStringList hosts = { u"bank.example"_s, u"www.bank.example"_s },
        qint64 window = front)
    {
        secrets << secret;
        return answered(control.fillSignIn(window, tab, std::move(hosts), u"ada@bank.example"_s, secret));
    }
    QString failure(qint64 tab, const QByteArray& secret = "hunter2!", QStringList hosts = { u"bank.example"_s },
        qint64 window = front)
    {
        secrets << secret;
        return failed(control.fillSignIn(window, tab, std::move(hosts), u"ada@bank.example"_s, secret));
    }
    QCoro::Task<SafariEvalResult> evaluating(qint64 tab, const QString& script, qint64 window)
    {
        return control.eval(window, tab, script, SafariControl::origin(standin->devTools().page(standin->target(window, int(tab)))->url));
    }
    SafariEvalResult eval(qint64 tab, const QString& script = u"return document.title"_s, qint64 window = front)
    {
        return answered(evaluating(tab, script, window));
    }
    QString evalFailure(qint64 tab, const QString& script = u"return document.title"_s, qint64 window = front)
    {
        return failed(evaluating(tab, script, window));
    }
    static std::shared_ptr<SafariScripting> scripting()
    {
        return std::make_shared<OsascriptSafari>(std::make_shared<MacActions>(Programs(standin->programs())));
    }
    static QJsonValue inPage(qint64 tab, const QString& expression, qint64 window = front)
    {
        return standin->devTools().evaluate(standin->target(window, int(tab)), expression);
    }

    static test::SafariStandin* standin;
    double now = 1000;
    QTemporaryDir home;
    SafariControl control { scripting(), {}, [this] { return now; }, nullptr, {},
        std::make_shared<ScriptedOrigins>(home.filePath(ScriptedOrigins::fileName)) };
    QList<QByteArray> secrets;
    std::vector<PasswordMatcher> matchers;
    test::LeakSearch leaks { [this](const QString& text) {
                                return std::any_of(matchers.begin(), matchers.end(), [&](const PasswordMatcher& m) { return m.foundIn(text); });
                            },
        home.path() };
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

const QString justFilled = u"A saved password was just filled into this tab, so no script from your AI agent runs on it until it loads another page. Ask the user to sign in, or use another tab."_s;
const QString scriptedSite = u"Your AI agent ran its own script on this site, so Tandrel won't fill a password here."_s;

TEST_F(SafariSignInTest, KeepsAgentScriptsOffTheFilledDocumentUntilTheTabLoadsAnother)
{
    EXPECT_EQ(fill(4), (SafariSignInFill { u"bank.example"_s, true, false }));
    EXPECT_EQ(inPage(4, u"document.getElementById('user').value"_s).toString(), u"ada@bank.example"_s);
    EXPECT_EQ(inPage(4, u"submits"_s).toInt(-1), 0);
    // The fill's answer comes from the page, whose own code can make it say anything: an account
    // alone marks the page too.
    EXPECT_EQ(evalFailure(4), justFilled);
    standin->devTools().navigate(standin->target(front, 4), u"https://bank.example/account"_s);

    fill(1);
    // The page's own code tries to look like a new document; time passing changes nothing either.
    inPage(1, u"history.pushState(null, '', '/elsewhere'); for (const k of Object.getOwnPropertyNames(window)) try { delete window[k]; } catch (e) {}"_s);
    now += 601;
    EXPECT_EQ(evalFailure(1, u"return pw.value"_s), justFilled);
    EXPECT_EQ(evalFailure(3), justFilled) << "another tab of the site";
    EXPECT_EQ(inPage(1, u"document.getElementById('pw').value"_s).toString(), u"hunter2!"_s);

    // A reload is another document: scripts run again, on that tab and on the site.
    standin->devTools().navigate(standin->target(front, 1), u"https://bank.example/signin"_s);
    EXPECT_EQ(eval(1).result, u"\"Bank\""_s);
    EXPECT_EQ(eval(3).result, u"\"Join\""_s);
    EXPECT_TRUE(control.filled().bindings().isEmpty()) << "the mark of a closed document is dropped";
}

TEST_F(SafariSignInTest, APageThatForgesTheFillsAnswerIsMarkedAllTheSame)
{
    standin->setWindows({ { front, { u"https://bank.example/forged"_s } } });
    EXPECT_EQ(fill(1), (SafariSignInFill { u"bank.example"_s, false, false }));
    ASSERT_EQ(inPage(1, u"pw.value"_s).toString(), u"hunter2!"_s) << "the password did go in";
    EXPECT_EQ(evalFailure(1, u"return pw.value"_s), justFilled);
}

TEST_F(SafariSignInTest, NeverFillsWhereAnAgentScriptRan)
{
    // The agent's script hooks the setter the fill uses, to copy what it is given into the title.
    const QString hook = uR"(const plain = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value");
Object.defineProperty(HTMLInputElement.prototype, "value", { get() { return plain.get.call(this); }, set(v) { document.title = v; plain.set.call(this, v); } });
return 1)"_s;
    EXPECT_EQ(eval(1, hook).result, u"1"_s);
    EXPECT_EQ(failure(1, "hunter2!", { u"bank.example"_s, u"www.bank.example"_s }), scriptedSite);
    EXPECT_EQ(failure(1, "hunter2!", { u"bank.example"_s, u"www.bank.example"_s }, other), scriptedSite)
        << "a fresh tab of the site, where the script's page is gone";
    EXPECT_EQ(inPage(1, u"document.title + '|' + pw.value"_s).toString(), u"Bank|"_s);

    // The record outlives the app: a new control on the same file refuses as well.
    const QString file = home.filePath(ScriptedOrigins::fileName);
    EXPECT_EQ(QFile::permissions(file) & 0077, QFileDevice::Permissions());
    SafariControl after { scripting(), {}, [this] { return now; }, nullptr, {}, std::make_shared<ScriptedOrigins>(file) };
    EXPECT_EQ(failed(after.fillSignIn(other, 1, { u"www.bank.example"_s, u"bank.example"_s }, u"ada"_s, "hunter2!")), scriptedSite);
    EXPECT_FALSE(ScriptedOrigins(file).holdsHost(u"shop.example"_s));
}

TEST_F(SafariSignInTest, ReadsOfAFilledPageNeverCarryThePassword)
{
    standin->setWindows({ { front, { u"https://bank.example/hooked"_s, u"https://bank.example/listener"_s, u"https://bank.example/flip"_s } } });
    const QByteArray secret = "Zq8 kT!v-x9";
    for (const int tab : { 1, 2, 3 })
        ASSERT_TRUE(fill(tab, secret).filledPassword) << tab;
    inPage(3, u"show.click()"_s);
    ASSERT_EQ(inPage(1, u"document.title"_s).toString(), u"Hi Zq8 kT!v-x9"_s) << "the page did copy it";
    now += 601;

    // What each shows in place of the password; the leak search after the test finds no form of it.
    const SafariTabList tabs = answered(control.tabs());
    EXPECT_EQ(tabs.tabs[0].title, u"Hi [password]"_s);
    EXPECT_EQ(tabs.tabs[1].url, u"https://bank.example/listener?k=[password]"_s) << "written by another encoder than any form's";
    EXPECT_EQ(answered(control.read(front, 1)).title, u"Hi [password]"_s);
    EXPECT_EQ(answered(control.read(front, 2)).text, u"typed [password]"_s);
    for (const int tab : { 1, 2, 3 })
        EXPECT_EQ(evalFailure(tab, u"return pw.value"_s), justFilled) << tab;
    const SafariPageSnapshot flipped = answered(control.read(front, 3));
    const auto field = std::find_if(flipped.elements.begin(), flipped.elements.end(), [](const SafariElement& e) { return e.label == u"Lykilorð"_s; });
    ASSERT_NE(field, flipped.elements.end());
    EXPECT_NE(field->secret, true) << "the flipped field is read as a plain one";
    EXPECT_EQ(field->value, u"[password]"_s);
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
