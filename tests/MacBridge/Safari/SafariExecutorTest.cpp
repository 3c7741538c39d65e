/*
 * Drives SafariExecutor through its checks, descriptions, approvals and runs without a real
 * Safari, and compares the exact texts it answers and logs. The fixture puts a SafariControl over
 * a fake that answers by operation and records the arguments, next to an in-memory always-allow
 * store and a log that keeps its lines. The order of calls matters: precheck records the page a
 * job is for, describe counts as having shown the job on this Mac, and run uses up both. An act
 * also needs an earlier reading, whose snapshot the fake names p1. The script switches are shared
 * by the whole process, so the fixture installs its own store and puts the former one back.
 */
#include "MacBridge/Safari/SafariExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Pipeline/MemoryAlwaysAllowStore.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Switches/MemorySwitchStore.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "MacKit/Safari/SafariScripting.h"
#include "support/Await.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

struct RecordingLog : ActionLogger {
    QStringList lines;
    QCoro::Task<void> log(QString line) override
    {
        lines << line;
        co_return;
    }
};

// Safari with tabs at addresses, whose pages answer the page script's operations and the agent's
// script wrapper. It records every operation and its arguments.
class FakeSafari : public SafariScripting {
public:
    // The script text and the scrub setting are ignored; the answer depends on the arguments
    // alone. They are recorded before the answer is made, so an operation that ends in an error is
    // counted too, which the tests on the number of calls rely on.
    QCoro::Task<QString> runJXA(QString, QStringList args, ErrorScrub) override
    {
        arguments << args;
        QString answer = JSCompatibleJSON::stringify(answerTo(args));
        co_return answer;
    }

    QStringList operations() const
    {
        QStringList names;
        for (const QStringList& args : arguments)
            names << args.value(0);
        return names;
    }

    // A key needs both parts, as in "7/1", because the tab listing splits it at the slash and
    // reads the second part unchecked. Tests change an address here to play a page that navigates
    // between two steps of a job.
    std::map<QString, QString> urls { { u"7/1"_s, u"https://shop.example/cart"_s } }; // by "window/tab"
    JSONArray elements;                                                                  // a reading's elements
    JSONObject inspected;                                                                // the element inspected now
    QList<QStringList> arguments;

private:
    // The first argument names the operation. "open" is followed by address, window and tab; the
    // operations on an existing tab have window and tab in second and third place, and those that
    // run code in the page carry the approved site fourth and the code fifth.
    JSONValue answerTo(const QStringList& args) const
    {
        const QString op = args.value(0);
        if (op == u"tabs"_s) {
            JSONArray tabs;
            for (const auto& [position, url] : urls) {
                const QStringList parts = position.split(u'/');
                tabs.push_back(JSONValue::object({ { u"window"_s, parts[0].toLongLong() }, { u"tab"_s, parts[1].toLongLong() },
                    { u"current"_s, false }, { u"url"_s, url } }));
            }
            return JSONValue::object({ { u"tabs"_s, tabs } });
        }
        // This has to come before the lookup, since here the second argument is an address and not
        // a window. The answer is window 7, tab 3 whatever was asked for, and the new page is not
        // added to urls.
        if (op == u"open"_s)
            return JSONValue::object({ { u"window"_s, 7 }, { u"tab"_s, 3 }, { u"url"_s, args.value(1) } });
        const auto url = urls.find(args.value(1) + u'/' + args.value(2));
        if (url == urls.end())
            return JSONValue::object({ { u"error"_s, u"That tab is no longer open. List the tabs again."_s } });
        if (op == u"url"_s)
            return JSONValue::object({ { u"url"_s, url->second } });
        // The page script's operations are told apart by the call text inside the code. Code with
        // none of the three markers is taken for the agent's own script and gets the value "Cart".
        const QString code = args.value(4);
        JSONValue value;
        if (code.contains(u"[\"read\"][0]"_s)) {
            JSONArray keys;
            // There is one key for each element, in the same order: six elements give k1 to k6.
            for (std::size_t n = 0; n < elements.size(); ++n)
                keys.push_back(u"k"_s + QString::number(n + 1));
            value = JSONValue::object({ { u"snapshot"_s, u"p1"_s }, { u"url"_s, url->second }, { u"elements"_s, elements }, { u"keys"_s, keys } });
        } else if (code.contains(u"[\"inspect\"][0]"_s)) {
            value = JSONValue::object({ { u"element"_s, inspected } });
        } else if (code.contains(u"[\"act\"][0]"_s)) {
            value = JSONValue::object({ { u"done"_s, true }, { u"url"_s, url->second } });
        } else {
            value = JSONValue::object({ { u"ok"_s, true }, { u"value"_s, u"Cart"_s } });
        }
        // The page's result is itself JSON text inside the outer object, so it is stringified here
        // and the whole once more in runJXA. The address goes beside it, outside the page's own
        // answer.
        return JSONValue::object({ { u"url"_s, url->second }, { u"result"_s, JSCompatibleJSON::stringify(value) } });
    }
};

// The tag is "input" whatever the kind, so elements differ just by kind, label and the extra
// members passed in more, such as secret, login or href.
JSONValue element(const QString& ref, const QString& kind, const QString& label, JSONObject more = {})
{
    more.emplace(u"ref"_s, ref);
    more.emplace(u"kind"_s, kind);
    more.emplace(u"tag"_s, u"input"_s);
    more.emplace(u"label"_s, label);
    return more;
}

// With autonomous false the member is left as Job has it, and such a job needs either to have been
// shown on this Mac or to be always allowed. The default of true lets a test run a job without
// those steps.
Job job(const QString& id, const JobKind& kind, JSONObject args, bool autonomous = true)
{
    Job made;
    made.id = id;
    made.kind = kind;
    made.args = std::move(args);
    if (autonomous)
        made.autonomous = true;
    return made;
}

// Window and tab are JSON values and not integers so that a test can pass 2.5, a text or null. The
// defaults name the one tab the fake starts with.
JSONObject inTab(JSONObject args = {}, JSONValue window = 7, JSONValue tab = 1)
{
    args.emplace(u"window"_s, window);
    args.emplace(u"tab"_s, tab);
    return args;
}

const QString approval = u"This needs your approval on this Mac. Ask again, and approve it here."_s;
const QString appControlOff
    = u"Safari control is turned off on this Mac (it is part of app control). Only the user can turn it on, in the app's settings on this Mac."_s;
const QString scriptsOff
    = u"Page JavaScript from your AI agent is turned off on this Mac. Only the user can turn on scripts written by your AI agent, in the app's settings on this Mac."_s;

QString tabNumberText(const QString& name)
{
    return u"“"_s + name + u"” must be a number from mac_list_safari_tabs."_s;
}

class SafariExecutorTest : public testing::Test {
protected:
    // The switches are turned on before the store is installed, so a test begins with nothing
    // refused by them. The elements have set roles: w1 has risky words, w2 is a plain field, w3 is
    // secret, w4 belongs to a sign-in form, w5 has no label but a link, and w6 has a label of 90
    // characters, longer than a description shows.
    SafariExecutorTest()
    {
        switches->set(ScriptSwitches::Key::appControl, true);
        switches->set(ScriptSwitches::Key::agentScripts, true);
        ScriptSwitches::install(switches);
        safari->elements = { element(u"w1"_s, u"button"_s, u"Buy now"_s), element(u"w2"_s, u"field"_s, u"Name"_s),
            element(u"w3"_s, u"field"_s, u"Card number"_s, { { u"secret"_s, true } }),
            element(u"w4"_s, u"field"_s, u"Email"_s, { { u"login"_s, true } }), element(u"w5"_s, u"link"_s, QString(), { { u"href"_s, u"https://shop.example/a"_s } }),
            element(u"w6"_s, u"button"_s, QString(90, u'x')) };
    }
    ~SafariExecutorTest() override { ScriptSwitches::install(previous); }

    // The task is run to its end and its error, if there is one, becomes text. "passed" stands for
    // no error, so a table can hold successes and refusals in one column.
    QString precheckText(const Job& job)
    {
        const std::optional<ExecutorError> error = executorErrorOf(executor.precheck(job));
        return error ? error->message() : u"passed"_s;
    }
    QString runText(const Job& job)
    {
        const std::optional<ExecutorError> error = executorErrorOf(executor.run(job));
        return error ? error->message() : u"ran"_s;
    }
    // The precheck has to come first: it records the address and the element that the description
    // names. Without it the text falls back to "a site".
    QString describe(const Job& job)
    {
        awaitTask(executor.precheck(job));
        return awaitTask(executor.describe(job));
    }
    // A reading of window 7, tab 1 that runs unasked.
    void read() { awaitTask(executor.run(job(u"read"_s, JobKind::macSafariRead, inTab()))); }
    // A missing text and an empty one are different requests: without the optional the member is
    // left out and a fill is refused, while an empty text passes and clears the field. The
    // snapshot is p1, so read() must have run for the reference to be found.
    static JSONObject act(const QString& ref, const QString& action, std::optional<QString> text = std::nullopt)
    {
        JSONObject args = inTab({ { u"snapshot"_s, u"p1"_s }, { u"ref"_s, ref }, { u"action"_s, action } });
        if (text)
            args.emplace(u"text"_s, *text);
        return args;
    }

    // Member initialisers run before the constructor's body, so this still gets the store that was
    // installed before the fixture's own. The destructor gives it back, or later tests in the
    // process would keep using this test's switches.
    std::shared_ptr<SwitchStore> previous = ScriptSwitches::store();
    std::shared_ptr<SwitchStore> switches = std::make_shared<MemorySwitchStore>();
    std::shared_ptr<MemoryAlwaysAllowStore> allowed = std::make_shared<MemoryAlwaysAllowStore>();
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    std::shared_ptr<FakeSafari> safari = std::make_shared<FakeSafari>();
    // This and the executor below take the objects declared above them, and members are built in
    // the order of declaration, so safari, allowed and log must stay in front.
    std::shared_ptr<SafariControl> control = std::make_shared<SafariControl>(safari, QStringList {}, [] { return 100.0; });
    SafariExecutor executor { control, allowed, log };
};

} // namespace

TEST_F(SafariExecutorTest, SwitchesComeBeforeAnyArgument)
{
    // The job has no arguments at all. With both switches on it fails on the missing window, which
    // proves that the switch texts further down are chosen before the arguments are looked at.
    const Job eval = job(u"e"_s, JobKind::macSafariEval, {});
    EXPECT_EQ(precheckText(eval), tabNumberText(u"window"_s));
    switches->set(ScriptSwitches::Key::agentScripts, false);
    EXPECT_EQ(precheckText(eval), scriptsOff);
    // Turning off agent scripts stops eval but not a reading, which uses the app's own page
    // script.
    EXPECT_EQ(precheckText(job(u"r"_s, JobKind::macSafariRead, inTab())), u"passed"_s);
    switches->set(ScriptSwitches::Key::appControl, false);
    // Both switches are off by now, and the text for app control wins.
    EXPECT_EQ(precheckText(eval), appControlOff);
    EXPECT_EQ(precheckText(job(u"t"_s, JobKind::macSafariTabs, {})), appControlOff);
    EXPECT_TRUE(safari->arguments.size() == 1) << "only the read looked at Safari";
}

TEST_F(SafariExecutorTest, TabNumbersAreWholeNumbersFromOne)
{
    // 2^63 is what INT64_MAX becomes as a double; the largest double below it is a tab number.
    const double belowTwoTo63 = 9223372036854774784.0;
    // The passing rows need tabs that exist. The second key is 2^63 - 1024 written out in full, so
    // that row also fails if the number is turned into text with an exponent or rounded, because
    // the fake would then find no such tab.
    safari->urls[u"3/3"_s] = u"https://shop.example/"_s;
    safari->urls[u"9223372036854774784/1"_s] = u"https://shop.example/"_s;
    struct Case {
        const char* name;
        JSONObject args;
        QString text;
    } cases[] = {
        { "a fraction", inTab({}, 2.5), tabNumberText(u"window"_s) },
        { "zero", inTab({}, 0), tabNumberText(u"window"_s) },
        { "negative", inTab({}, -1), tabNumberText(u"window"_s) },
        { "a text", inTab({}, u"2"_s), tabNumberText(u"window"_s) },
        { "too large", inTab({}, 1e300), tabNumberText(u"window"_s) },
        { "two to the 63", inTab({}, 9223372036854775808.0), tabNumberText(u"window"_s) },
        { "no tab", { { u"window"_s, 7 } }, tabNumberText(u"tab"_s) },
        { "a whole double", inTab({}, 3.0, 3.0), u"passed"_s },
        { "just below two to the 63", inTab({}, belowTwoTo63), u"passed"_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(precheckText(job(u"j"_s, JobKind::macSafariRead, c.args)), c.text) << c.name;
    // The refused rows ask Safari nothing, so the first recorded call belongs to the whole double.
    // 3.0 must arrive as "3", not "3.0", to match a tab.
    EXPECT_EQ(safari->arguments.at(0).mid(0, 3), (QStringList { u"url"_s, u"3"_s, u"3"_s }));
}

TEST_F(SafariExecutorTest, OpenChecksTheAddressAndThePageItWouldReplace)
{
    const QString onlyWeb = u"Only https:// and http:// addresses can be opened."_s;
    const auto open = [](const QString& url, JSONObject more = {}) {
        more.emplace(u"url"_s, url);
        return job(u"o"_s, JobKind::macSafariOpen, std::move(more));
    };
    safari->urls[u"7/2"_s] = u"https://vault.bitwarden.com/#/vault"_s;
    EXPECT_EQ(precheckText(open(u"ftp://shop.example/"_s)), onlyWeb);
    EXPECT_EQ(precheckText(open(u"about:blank"_s)), onlyWeb);
    // The scheme is compared without regard to case.
    EXPECT_EQ(precheckText(open(u"HTTP://shop.example/"_s)), u"passed"_s);
    // A window that is present but null is an error, unlike a window that is left out, which is
    // accepted further down.
    EXPECT_EQ(precheckText(open(u"https://shop.example/"_s, { { u"window"_s, JSONValue() }, { u"tab"_s, 1 } })), tabNumberText(u"window"_s));
    // The address to open is fine here; the refusal concerns the page that tab 2 shows now and
    // would lose.
    EXPECT_EQ(precheckText(open(u"https://shop.example/"_s, inTab({}, 7, 2))), SafariControl::refusal(u"https://vault.bitwarden.com/"_s, {}));
    // One call in all: the refusals for the scheme and the null window were given without asking
    // Safari, and the last check needed just the tab's address.
    EXPECT_TRUE(safari->operations() == QStringList { u"url"_s });

    // Without a window the tab is not checked before, and is passed as it is.
    const Job intoTab = open(u"https://shop.example/new"_s, { { u"tab"_s, 2 } });
    EXPECT_EQ(precheckText(intoTab), u"passed"_s);
    // Tab 3 is the fake's answer, not the 2 that was asked for, so the result reports where the
    // page really opened.
    EXPECT_EQ(awaitTask(executor.run(intoTab))[u"tab"_s], JSONValue(3));
    // The missing window is passed as an empty text, which keeps the tab in its place as the
    // fourth argument.
    EXPECT_EQ(safari->arguments.last(), (QStringList { u"open"_s, u"https://shop.example/new"_s, u""_s, u"2"_s }));
    EXPECT_EQ(log->lines.last(), u"Opened shop.example in Safari"_s);
}

TEST_F(SafariExecutorTest, ActIsCheckedAgainstItsReading)
{
    // This stores the snapshot p1 for window 7, tab 1, against which the rows are checked.
    read();
    // Filling and selecting put a value into the field and are refused for a secret one. Clicking,
    // submitting and focusing carry no value and pass.
    const QString noSecrets = u"Password, card and one-time-code fields are never filled by your AI agent."_s;
    struct Case {
        const char* name;
        JSONObject args;
        QString text;
    } cases[] = {
        { "fill of a secret field", act(u"w3"_s, u"fill"_s, u"4111"_s), noSecrets },
        { "select of a secret field", act(u"w3"_s, u"select"_s, u"Visa"_s), noSecrets },
        { "click on a secret field", act(u"w3"_s, u"click"_s), u"passed"_s },
        { "submit from a secret field", act(u"w3"_s, u"submit"_s), u"passed"_s },
        { "focus on a secret field", act(u"w3"_s, u"focus"_s), u"passed"_s },
        { "fill without text", act(u"w2"_s, u"fill"_s), u"“text” is required to fill."_s },
        { "select without text", act(u"w2"_s, u"select"_s), u"“text” is required to select."_s },
        { "fill with an empty text", act(u"w2"_s, u"fill"_s, u""_s), u"passed"_s },
        { "an unknown reference", act(u"w9"_s, u"click"_s), u"There is no element w9 in that snapshot. Read the page again."_s },
        { "an unknown action", act(u"w1"_s, u"press"_s), u"Unknown action. Use one of: click, fill, select, submit, focus, scroll_into_view."_s },
        { "another tab", inTab({ { u"snapshot"_s, u"p1"_s }, { u"ref"_s, u"w1"_s }, { u"action"_s, u"click"_s } }, 7, 2),
            u"That snapshot is from another tab. Read this tab first."_s },
    };
    // Tab 2 exists and shows the same address as tab 1, so the row for another tab can fail just
    // because the snapshot belongs to tab 1, not because the tab is closed or on a different site.
    safari->urls[u"7/2"_s] = u"https://shop.example/cart"_s;
    for (const Case& c : cases)
        EXPECT_EQ(precheckText(job(u"a"_s, JobKind::macSafariAct, c.args)), c.text) << c.name;

    // The reference and the snapshot are still good; the changed host alone makes the act fail.
    safari->urls[u"7/1"_s] = u"https://elsewhere.example/"_s;
    EXPECT_EQ(precheckText(job(u"a"_s, JobKind::macSafariAct, act(u"w1"_s, u"click"_s))),
        u"That tab now shows a different site than when it was read. Read it again."_s);
}

TEST_F(SafariExecutorTest, ARunIsHeldToTheSiteThatWasApproved)
{
    read();
    const Job click = job(u"c"_s, JobKind::macSafariAct, act(u"w1"_s, u"click"_s), false);
    awaitTask(executor.precheck(click));
    // Describing is what marks the job as shown on this Mac. The job is not autonomous and nothing
    // is always allowed, so without this line the run would ask for approval.
    awaitTask(executor.describe(click));
    // Same site, another page: still the approved site.
    safari->urls[u"7/1"_s] = u"https://shop.example/checkout"_s;
    EXPECT_EQ(runText(click), u"ran"_s);
    EXPECT_EQ(log->lines.last(), u"Click on shop.example"_s);

    const Job read2 = job(u"r2"_s, JobKind::macSafariRead, inTab(), false);
    awaitTask(executor.precheck(read2));
    awaitTask(executor.describe(read2));
    safari->urls[u"7/1"_s] = u"https://elsewhere.example/"_s;
    // The count is taken after the page has moved, so the difference belongs to the refused run:
    // one call for the address and none that reads the page.
    const qsizetype before = safari->arguments.size();
    EXPECT_EQ(runText(read2), u"That tab now shows a different site than the one approved, so nothing was done. Ask again."_s);
    EXPECT_EQ(safari->arguments.size(), before + 1) << "only the tab's address was asked";
}

TEST_F(SafariExecutorTest, AJobNotShownHereRunsOnlyWhenAlwaysAllowed)
{
    // Approved on another device: not described here and not autonomous.
    const Job elsewhere = job(u"r"_s, JobKind::macSafariRead, inTab(), false);
    EXPECT_EQ(runText(elsewhere), approval);
    // Permission is kept for a kind of job together with a host, so this entry covers readings of
    // shop.example and not the act further down, which gets its own.
    allowed->add(JobKind::macSafariRead, u"shop.example"_s);
    EXPECT_EQ(runText(elsewhere), u"ran"_s);
    EXPECT_EQ(log->lines.last(), u"Read shop.example in Safari (6 items)"_s);

    // A held job or one that must be confirmed needs this Mac whatever is allowed.
    Job held = elsewhere;
    // The same job ran a moment ago with the same permission, so the held list alone makes the
    // difference.
    held.held = QStringList { u"tap"_s };
    EXPECT_EQ(runText(held), approval);
    allowed->add(JobKind::macSafariAct, u"shop.example"_s);
    // The snapshot p1 comes from the allowed reading above, so w1 is known here and its label is
    // what asks for confirmation.
    EXPECT_EQ(runText(job(u"a"_s, JobKind::macSafariAct, act(u"w1"_s, u"click"_s), false)), approval); // "Buy now" is risky

    // Shown here once: it runs without the store, and the mark is used up.
    const Job shown = job(u"s"_s, JobKind::macSafariTabs, {}, false);
    // A list of tabs belongs to no single site, so its key is the name of the app.
    EXPECT_EQ(awaitTask(executor.alwaysAllowKey(shown)), u"Safari"_s);
    awaitTask(executor.describe(shown));
    EXPECT_EQ(runText(shown), u"ran"_s);
    EXPECT_EQ(log->lines.last(), u"Listed Safari tabs (1)"_s);
    EXPECT_EQ(runText(shown), approval);
}

TEST_F(SafariExecutorTest, MustConfirmFollowsTheElementNowAsWellAsWhenRead)
{
    read();
    const auto confirm = [&](JSONObject args) { return awaitTask(executor.mustConfirm(job(u"m"_s, JobKind::macSafariAct, std::move(args)))); };
    // The fake gives this same answer whichever element is inspected, so at first every reference
    // looks like the harmless "Name" field now. What still needs confirming must do so because of
    // the stored reading.
    safari->inspected = { { u"kind"_s, u"field"_s }, { u"tag"_s, u"input"_s }, { u"label"_s, u"Name"_s } };
    EXPECT_FALSE(confirm(act(u"w2"_s, u"fill"_s, u"Ada"_s)));
    EXPECT_TRUE(confirm(act(u"w4"_s, u"fill"_s, u"ada@example.org"_s))); // a sign-in form
    EXPECT_TRUE(confirm(act(u"w1"_s, u"click"_s)));                       // risky words
    EXPECT_TRUE(confirm(act(u"w9"_s, u"click"_s)));                       // nothing stored
    // No confirmation is asked for an action that precheck turns down as unknown, though w1 has
    // risky words.
    EXPECT_FALSE(confirm(act(u"w1"_s, u"press"_s)));                      // the check refuses it
    safari->inspected[u"label"_s] = u"Delete my account"_s;               // relabelled since the reading
    // The reverse of the "Buy now" case: the reading has w2 as "Name", and just the label found
    // now is risky. Either one is enough to ask.
    EXPECT_TRUE(confirm(act(u"w2"_s, u"click"_s)));
    // The script and even the tab are missing, so the answer follows from the kind of job alone.
    EXPECT_TRUE(awaitTask(executor.mustConfirm(job(u"e"_s, JobKind::macSafariEval, {}))));
    EXPECT_FALSE(awaitTask(executor.mustConfirm(job(u"r"_s, JobKind::macSafariRead, {}))));
}

TEST_F(SafariExecutorTest, AutoFillChecksItsKindAndPage)
{
    safari->urls[u"7/2"_s] = u"http://shop.example/"_s;
    const auto autofill = [](JSONObject args, JSONValue tab = 1) { return job(u"f"_s, JobKind::macSafariAutofill, inTab(std::move(args), 7, tab)); };
    // The kind must be spelled as in the list: "Apple Pay" is refused although "apple_pay" is
    // known.
    EXPECT_EQ(precheckText(autofill({ { u"what"_s, u"Apple Pay"_s } })),
        u"Unknown AutoFill kind. Use one of: password, passkey, card, contact, apple_pay."_s);
    EXPECT_EQ(precheckText(autofill({ { u"what"_s, u"card"_s } }, 2)), u"Apple AutoFill is used only on https pages."_s);
    // Nothing has been read yet, so p1 does not exist. The text is still about the kind, which
    // shows that card is ruled out before the snapshot is looked up.
    EXPECT_EQ(precheckText(autofill({ { u"what"_s, u"card"_s }, { u"snapshot"_s, u"p1"_s }, { u"ref"_s, u"w1"_s } })),
        u"A snapshot and ref pick the button for passkey or apple_pay only."_s);
    read();
    EXPECT_EQ(precheckText(autofill({ { u"what"_s, u"apple_pay"_s }, { u"snapshot"_s, u"p1"_s }, { u"ref"_s, u"w8"_s } })),
        u"There is no element with that ref in that snapshot. Read the page again."_s);
    const Job pay = autofill({ { u"what"_s, u"apple_pay"_s }, { u"snapshot"_s, u"p1"_s }, { u"ref"_s, u"w1"_s } });
    EXPECT_EQ(precheckText(pay), u"passed"_s);
    // The check has passed and the site is known, yet there is no key, so this job cannot be
    // stored as always allowed.
    EXPECT_EQ(awaitTask(executor.alwaysAllowKey(pay)), std::nullopt);
    // Passing the check does not mean that the kind can be carried out. The job is autonomous, so
    // the refusal is not a matter of approval.
    EXPECT_EQ(runText(pay), u"Apple AutoFill isn't available in this version of the Mac app."_s);
}

TEST_F(SafariExecutorTest, DescribesEachJobBySiteAndElement)
{
    read();
    const auto autofill = [](const QString& what) { return job(u"f"_s, JobKind::macSafariAutofill, inTab({ { u"what"_s, what } })); };
    struct Case {
        const char* name;
        Job job;
        QString text;
    } cases[] = {
        { "tabs", job(u"t"_s, JobKind::macSafariTabs, {}), u"Let your AI agent see your open Safari tabs"_s },
        { "open in a new tab", job(u"o"_s, JobKind::macSafariOpen, { { u"url"_s, u"https://News.example/a"_s } }),
            u"Let your AI agent open news.example in a new Safari tab"_s },
        { "open in a tab", job(u"o"_s, JobKind::macSafariOpen, inTab({ { u"url"_s, u"https://news.example/a"_s } })),
            u"Let your AI agent load news.example in one of your Safari tabs"_s },
        { "read", job(u"r"_s, JobKind::macSafariRead, inTab()), u"Let your AI agent read the shop.example page in Safari"_s },
        { "eval", job(u"e"_s, JobKind::macSafariEval, inTab({ { u"script"_s, u"return 1"_s } })),
            u"Let your AI agent run its own JavaScript on shop.example in Safari"_s },
        { "apple pay", autofill(u"apple_pay"_s), u"Let your AI agent open Apple Pay on shop.example, for you to confirm with Touch ID"_s },
        { "passwords", autofill(u"password"_s), u"Let your AI agent open Safari's Passwords AutoFill on shop.example (you choose and confirm there)"_s },
        { "passkey", autofill(u"passkey"_s), u"Let your AI agent open Safari's passkey sheet on shop.example (you choose and confirm there)"_s },
        { "card", autofill(u"card"_s), u"Let your AI agent open Safari's credit card AutoFill on shop.example (you choose and confirm there)"_s },
        { "contact", autofill(u"contact"_s), u"Let your AI agent open Safari's contact AutoFill on shop.example (you choose and confirm there)"_s },
        { "click by label", job(u"a"_s, JobKind::macSafariAct, act(u"w1"_s, u"click"_s)), u"Let your AI agent click “Buy now” on shop.example"_s },
        { "fill", job(u"a"_s, JobKind::macSafariAct, act(u"w2"_s, u"fill"_s, u"Ada"_s)), u"Let your AI agent fill “Name” on shop.example"_s },
        { "select", job(u"a"_s, JobKind::macSafariAct, act(u"w2"_s, u"select"_s, u"Ada"_s)),
            u"Let your AI agent choose an option in “Name” on shop.example"_s },
        { "submit", job(u"a"_s, JobKind::macSafariAct, act(u"w3"_s, u"submit"_s)),
            u"Let your AI agent submit the form with “Card number” on shop.example"_s },
        { "no label or text names the kind", job(u"a"_s, JobKind::macSafariAct, act(u"w5"_s, u"focus"_s)),
            u"Let your AI agent move focus to “link” on shop.example"_s },
        { "a long label is cut", job(u"a"_s, JobKind::macSafariAct, act(u"w6"_s, u"scroll_into_view"_s)),
            u"Let your AI agent scroll to “"_s + QString(80, u'x') + u"” on shop.example"_s },
    };
    // Several rows share the ids "o" and "a". That works because describe runs a precheck for each
    // row, which records the page and the element anew. The rows also show a host put in lower
    // case, w5 named by its kind, and the 90 characters of w6 cut to 80.
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.job), c.text) << c.name;

    // Nothing recorded: the site and the element are named as well as they can be.
    EXPECT_EQ(awaitTask(executor.describe(job(u"x"_s, JobKind::macSafariAct, { { u"ref"_s, u"w7"_s } }))),
        u"Let your AI agent click w7 on a site"_s);
    // Without arguments the action reads as a click and the element has no name. In the job before
    // it, the reference w7 serves as the name since no reading knows it.
    EXPECT_EQ(awaitTask(executor.describe(job(u"y"_s, JobKind::macSafariAct, {}))), u"Let your AI agent click an element on a site"_s);
}

TEST_F(SafariExecutorTest, ApprovalDetailsSayWhatThePersonAllows)
{
    read();
    // As with descriptions, the precheck supplies the page address and the element that the detail
    // shows.
    const auto detail = [&](const Job& job) {
        awaitTask(executor.precheck(job));
        return awaitTask(executor.approvalDetail(job));
    };
    const ApprovalDetail open = detail(job(u"o"_s, JobKind::macSafariOpen, inTab({ { u"url"_s, u"https://news.example/a"_s } })));
    EXPECT_EQ(open.detail,
        u"Address: https://news.example/a\n\nThe site will load as if you opened it, with your cookies and sign-ins for that site.\n\nThis replaces the page that tab shows now (window 7, tab 1). You can go back to it with Safari's Back button."_s);
    EXPECT_EQ(open.apps, QStringList { u"Safari"_s });
    // There is a script just where the agent wrote one. For the eval below it comes in this
    // separate member, apart from the detail text.
    EXPECT_EQ(open.script, std::nullopt);

    const ApprovalDetail eval = detail(job(u"e"_s, JobKind::macSafariEval, inTab({ { u"script"_s, u"return document.title"_s } })));
    EXPECT_TRUE(eval.detail.startsWith(u"Page: https://shop.example/cart\n\nThis script runs inside the page"_s));
    EXPECT_EQ(eval.script, u"return document.title"_s);

    const ApprovalDetail card = detail(job(u"f"_s, JobKind::macSafariAutofill, inTab({ { u"what"_s, u"card"_s } })));
    EXPECT_TRUE(card.detail.contains(u"to the front and opens Safari's credit card AutoFill. Nothing is filled"_s)) << card.detail.toStdString();
    const ApprovalDetail pay = detail(job(u"f"_s, JobKind::macSafariAutofill, inTab({ { u"what"_s, u"apple_pay"_s } })));
    EXPECT_TRUE(pay.detail.contains(u"opens Apple Pay (for you to confirm with Touch ID). Nothing"_s)) << pay.detail.toStdString();

    // The text has 2100 characters and the detail shows the first 2000, with no mark at the cut.
    // The sentence on the sign-in form comes from the login member of w4.
    EXPECT_EQ(detail(job(u"a"_s, JobKind::macSafariAct, act(u"w4"_s, u"fill"_s, QString(2100, u'a')))).detail,
        u"Page: https://shop.example/cart\n\nAction: fill\n\nElement: “Email” (field)\n\nThis is part of a sign-in form.\n\nText, replacing what the field holds now:\n"_s
            + QString(2000, u'a'));
    // w5 has no label, so its kind appears twice, once as the name and once in brackets. Its
    // address follows on the next line as part of the same paragraph.
    EXPECT_EQ(detail(job(u"a"_s, JobKind::macSafariAct, act(u"w5"_s, u"click"_s))).detail,
        u"Page: https://shop.example/cart\n\nAction: click\n\nElement: “link” (link)\nLink: https://shop.example/a"_s);
}

TEST_F(SafariExecutorTest, RunsEachKindAndLogsIt)
{
    read();
    EXPECT_EQ(log->lines.last(), u"Read shop.example in Safari (6 items)"_s);
    const JSONValue evaluated = awaitTask(executor.run(job(u"e"_s, JobKind::macSafariEval, inTab({ { u"script"_s, u"return document.title"_s } }))));
    // The script's value is returned as JSON text, so a string keeps its quotes; this tells the
    // text "1" from the number 1.
    EXPECT_EQ(evaluated[u"result"_s], JSONValue(u"\"Cart\""_s));
    EXPECT_EQ(log->lines.last(), u"Ran your AI agent's JavaScript on shop.example"_s);
    // The script is held to the approved site in the page as well.
    EXPECT_EQ(safari->arguments.last()[3], u"https://shop.example"_s);

    awaitTask(executor.run(job(u"s"_s, JobKind::macSafariAct, act(u"w1"_s, u"scroll_into_view"_s))));
    // The log line is the action's own name with a capital first letter, so the underscores stay.
    EXPECT_EQ(log->lines.last(), u"Scroll_into_view on shop.example"_s);
    // This job has the same id as the one just run but no arguments, so a key could come just from
    // an address remembered under that id.
    EXPECT_EQ(awaitTask(executor.alwaysAllowKey(job(u"s"_s, JobKind::macSafariAct, {}))), std::nullopt) << "a run forgets the address";
}
