// "keychain.fill" in process, over a Safari that a test directs.
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Keychain/KeychainExecutor.h"
#include "MacBridge/Keychain/LoginKeychain.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Safari/SafariControl.h"
#include "MacKit/Safari/SafariSigningIn.h"
#include "Platform/MemoryKeychain.h"
#include "support/Await.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps the lines in the order they were logged, so tests can compare the whole log and prove that
// a password never reached it.
struct Lines : ActionLogger {
    QStringList lines;
    QCoro::Task<void> log(QString line) override
    {
        lines << line;
        co_return;
    }
};

// Safari's front tab and addresses as the test sets them; a fill answers `answer`, or fails with
// `fillError`, and is recorded.
struct DirectedSafari : SafariSigningIn {
    Tab front { 7, 2 };
    // Addresses by window and tab; a pair with no entry plays a tab that has closed.
    std::map<std::pair<qint64, qint64>, QString> urls;
    // The site, whether the account was filled, and whether the password was filled.
    SafariSignInFill answer { u"bank.example"_s, true, true };
    std::optional<QString> fillError;
    struct Fill {
        qint64 window, tab;
        QStringList hosts;
        QString account;
        QByteArray secret;
    };
    // One record per call to fillSignIn, including calls that then fail.
    std::vector<Fill> fills;

    // Copies first: a member named in co_return is moved from.
    QCoro::Task<Tab> frontTab() override
    {
        const Tab tab = front;
        co_return tab;
    }
    QCoro::Task<QString> tabURL(qint64 window, qint64 tab) override
    {
        const auto found = urls.find({ window, tab });
        if (found == urls.end())
            throw ActionError(u"That tab is no longer open. List the tabs again."_s);
        const QString url = found->second;
        co_return url;
    }
    // Applies the real SafariControl rules, so the guarded-site case tests the actual refusal text
    // and not a copy of it.
    std::optional<QString> refusal(const QString& url) const override { return SafariControl::refusal(url, {}); }
    std::optional<QString> fillRefusal(const QStringList& hosts) const override
    {
        return hosts.contains(scripted) ? std::optional(u"Your AI agent ran its own script on this site, so Tandrel won't fill a password here."_s)
                                        : std::nullopt;
    }
    QString scripted; // a host where an agent script ran
    QCoro::Task<SafariSignInFill> fillSignIn(qint64 window, qint64 tab, QStringList hosts, QString account, QByteArray secret) override
    {
        // Recorded before the error is thrown, so a test can tell a fill that Safari refused from
        // one that was never attempted.
        fills.push_back({ window, tab, hosts, account, secret });
        if (fillError)
            throw ActionError(*fillError);
        const SafariSignInFill fill = answer;
        co_return fill;
    }
};

class KeychainFillTest : public ::testing::Test {
protected:
    // Stores one item in a keychain held in memory and opens its sign-in page in the front tab,
    // the state that pinned() later restores.
    KeychainFillTest()
    {
        safari->urls[{ 7, 2 }] = u"https://bank.example/login"_s;
        KeychainExecutor::Parts parts;
        parts.store = std::make_shared<LoginKeychain>(std::make_shared<MemoryKeychain>());
        parts.store->add(item, std::nullopt, secret);
        parts.sender = nullptr;
        // Every confirmation is declined, so a job gets through run only if it is unattended.
        // Tests use that to play a person who says no.
        parts.authenticate = [](QString) -> QCoro::Task<bool> { co_return false; };
        parts.log = log;
        parts.isOn = [] { return true; };
        parts.safari = safari;
        parts.bundleIdentifier = u"app.tandrel"_s;
        executor = std::make_unique<KeychainExecutor>(std::move(parts));
    }
    // The id matters: precheck pins a tab under it and run looks the pin up again, so two jobs
    // with one id would share a pin.
    Job fill(const QString& id, JSONObject args = {}, bool unattended = true) const
    {
        Job job;
        job.id = id;
        job.kind = JobKind::keychainFill;
        job.autonomous = unattended;
        args.emplace(u"id"_s, item.encoded());
        job.args = std::move(args);
        return job;
    }
    // Not a pure question: a precheck that passes also pins the tab for this job's later run.
    std::optional<ExecutorError> precheckFailure(const Job& job) { return executorErrorOf(executor->precheck(job)); }
    std::optional<ExecutorError> failure(const Job& job) { return executorErrorOf(executor->run(job)); }
    // Precheck and run, as the runner would call them.
    std::string approvedAndRun(const Job& job, const std::function<void()>& between = [] {})
    {
        // The prefix shows at which stage a job was refused, since a refusal before approval and
        // one after it mean different things to the person.
        if (const auto refused = precheckFailure(job))
            return "precheck: " + refused->message().toStdString();
        // Stands for the time between approval and the run, when the person may switch tabs or a
        // page may navigate.
        between();
        try {
            return JSCompatibleJSON::stringify(awaitTask(executor->run(job))).toStdString();
        } catch (const ExecutorError& error) {
            return error.message().toStdString();
        }
    }
    // Whether the job's pin outlived its run: with Safari as it was at approval, another run would fill.
    bool pinned(const QString& id, const JSONObject& args = {})
    {
        // Skips precheck on purpose, since that would set a new pin. Any outcome other than the
        // "tab changed" refusal counts as pinned, including a different error, so the answer holds
        // even while fillError is set.
        safari->front = { 7, 2 };
        safari->urls[{ 7, 2 }] = u"https://bank.example/login"_s;
        const auto error = failure(fill(id, args));
        return !error || error->message() != u"That tab changed since you approved, so nothing was filled. Ask again."_s;
    }

    const KeychainItemID item { KeychainItemID::Kind::internet, u"www.Bank.example"_s, u"ada"_s };
    // Ends in a letter outside ASCII, so comparing the filled bytes also covers multi-byte text.
    const QByteArray secret = "s3cret-Ω";
    std::shared_ptr<DirectedSafari> safari = std::make_shared<DirectedSafari>();
    std::shared_ptr<Lines> log = std::make_shared<Lines>();
    std::unique_ptr<KeychainExecutor> executor;
};

const std::string filledNote = "Filled on the user's Mac; the password is not in this answer. Nothing was submitted: the user presses Sign In, or asks you to click it with mac_run_safari_action. No agent script runs on that tab until it loads another page.";

TEST_F(KeychainFillTest, FillsThePinnedTabAndNavigatingWithinTheSiteStillFills)
{
    // Only the path changes between approval and run; the pin holds the tab and its host, so the
    // fill still goes ahead.
    const std::string answer = approvedAndRun(fill(u"f1"_s), [&] { safari->urls[{ 7, 2 }] = u"https://bank.example/login/step2"_s; });
    EXPECT_EQ(answer, JSCompatibleJSON::stringify(JSONValue::object({ { u"filled"_s, true }, { u"account_filled"_s, true },
                          { u"site"_s, u"bank.example"_s }, { u"window"_s, 7 }, { u"tab"_s, 2 }, { u"note"_s, QString::fromStdString(filledNote) } }))
                          .toStdString());
    ASSERT_EQ(safari->fills.size(), 1u);
    // Safari receives both accepted hosts, so it can check the page against them itself at the
    // moment of filling.
    EXPECT_EQ(safari->fills[0].hosts, (QStringList { u"bank.example"_s, u"www.bank.example"_s }));
    EXPECT_EQ(safari->fills[0].account, u"ada"_s);
    EXPECT_EQ(safari->fills[0].secret, secret);
    EXPECT_EQ(log->lines, QStringList { u"Filled the keychain password for “www.Bank.example” (ada) into bank.example in Safari"_s });
}

TEST_F(KeychainFillTest, FillsOnlyTheTabAndSiteThatWereApproved)
{
    // Tab 3 of window 7 shows the very site that was approved, so the case that switches to it
    // proves that the tab's identity counts and not just its host. The cases in window 8 name
    // their tab in the arguments, apart from the one that leaves the tab out and falls back to the
    // front tab.
    safari->urls[{ 7, 3 }] = u"https://bank.example/"_s;
    safari->urls[{ 8, 1 }] = u"https://www.bank.example/"_s;
    safari->urls[{ 8, 2 }] = u"https://login.bank.example/"_s;
    safari->urls[{ 8, 3 }] = u"http://bank.example/"_s;
    safari->urls[{ 8, 4 }] = u"https://vault.bitwarden.com/"_s;
    const std::string changed = "That tab changed since you approved, so nothing was filled. Ask again.";
    const std::string belongs = "precheck: This password belongs to bank.example, and that tab shows login.bank.example, so nothing will be filled. Open bank.example's sign-in page in Safari first.";
    struct Case {
        const char* name;
        JSONObject args;
        std::function<void()> between;
        std::string outcome;
    } cases[] = {
        { "the person switched tabs", {}, [&] { safari->front = { 7, 3 }; }, changed },
        { "the tab moved to another site", {}, [&] { safari->urls[{ 7, 2 }] = u"https://www.bank.example/"_s; }, changed },
        { "the www host", { { u"window"_s, 8 }, { u"tab"_s, 1 } }, [] {}, "filled" },
        { "another subdomain", { { u"window"_s, 8 }, { u"tab"_s, 2 } }, [] {}, belongs },
        { "plain http", { { u"window"_s, 8 }, { u"tab"_s, 3 } }, [] {},
            "precheck: Tandrel fills passwords only on https pages. Open the site's https sign-in page in Safari first." },
        { "a guarded site", { { u"window"_s, 8 }, { u"tab"_s, 4 } }, [] {},
            "precheck: vault.bitwarden.com holds passwords or account security, so your AI agent never reads or acts on it." },
        { "a window without a tab uses the front tab", { { u"window"_s, 8 } }, [] {}, "filled" },
        { "a tab that closed", { { u"window"_s, 9 }, { u"tab"_s, 1 } }, [] {}, "precheck: That tab is no longer open. List the tabs again." },
    };
    int id = 0;
    for (const Case& c : cases) {
        // Cases move the front tab and change its address, so both are put back before each one.
        safari->front = { 7, 2 };
        safari->urls[{ 7, 2 }] = u"https://bank.example/login"_s;
        // A new id per case keeps a pin left by one case from serving the next.
        const QString jobId = u"c%1"_s.arg(++id);
        std::string outcome = approvedAndRun(fill(jobId, c.args), c.between);
        // Cuts the long success answer to one word; its full text is compared in the test above.
        if (outcome.find("\"filled\":true") != std::string::npos)
            outcome = "filled";
        EXPECT_EQ(outcome, c.outcome) << c.name;
        // A run uses up its pin whether it fills or refuses, so one approval can't be spent twice.
        // Jobs refused at precheck never got as far as a run.
        if (!c.outcome.starts_with("precheck:"))
            EXPECT_FALSE(pinned(jobId, c.args)) << c.name;
    }
}

TEST_F(KeychainFillTest, AnAccountOnlyPageAndFailuresKeepNoPinAndNoPassword)
{
    // The account went in but the password did not, as on a sign-in page that asks in two steps.
    safari->answer = { u"bank.example"_s, true, false };
    const std::string accountOnly = approvedAndRun(fill(u"a"_s));
    EXPECT_NE(accountOnly.find("\"filled\":false"), std::string::npos) << accountOnly;
    EXPECT_NE(accountOnly.find("Only the account name was filled (this page asks for the password on its next step). Ask the user to continue, then fill again on the next page."),
        std::string::npos);
    EXPECT_EQ(log->lines.size(), 1) << "the account was filled, so the line is written";

    // Stays set for the rest of the test, so any later call that reached Safari would fail with
    // this text and not with the one expected.
    safari->fillError = u"There is no sign-in form on this page. Open the site's sign-in page first."_s;
    EXPECT_EQ(approvedAndRun(fill(u"b"_s)), "There is no sign-in form on this page. Open the site's sign-in page first.");
    EXPECT_FALSE(pinned(u"b"_s));

    // The person declines the confirmation: the frame refuses, and the pin still goes.
    EXPECT_EQ(approvedAndRun(fill(u"c"_s, {}, false)), "The user didn't confirm with Touch ID or the Mac password.");
    EXPECT_FALSE(pinned(u"c"_s));
    // Without a pin the job is refused, so a run that skipped precheck can't fall back to whatever
    // tab is in front.
    EXPECT_EQ(failure(fill(u"never-prechecked"_s)), ExecutorError(u"That tab changed since you approved, so nothing was filled. Ask again."_s, ErrorCode::failed));

    for (const QString& line : log->lines)
        EXPECT_FALSE(line.contains(u"s3cret"_s));
    // Jobs "a" and "b" reached Safari. The declined job, the one without a precheck and the
    // pinned() probes were all stopped earlier.
    EXPECT_EQ(safari->fills.size(), 2u);
}

TEST_F(KeychainFillTest, RefusesBeforeApprovalWhatCanNeverBeFilled)
{
    // A generic item names no website, so there is no host to compare a tab with, and the refusal
    // comes before the person is asked.
    Job word = fill(u"w"_s);
    word.args[u"id"_s] = KeychainItemID { KeychainItemID::Kind::generic, u"Bank"_s, u"ada"_s }.encoded();
    EXPECT_EQ(precheckFailure(word), ExecutorError(u"“Bank” isn't a website, so its password can't be filled into a page. Save it with the website name to use it."_s, ErrorCode::failed));

    // Store, log and authenticate stay unset, so both refusals below must come before any of them
    // is needed.
    KeychainExecutor::Parts parts;
    parts.isOn = [] { return true; };
    parts.bundleIdentifier = u"app.tandrel"_s;
    KeychainExecutor withoutSafari(std::move(parts));
    EXPECT_EQ(executorErrorOf(withoutSafari.precheck(fill(u"x"_s))),
        ExecutorError(u"This Mac can't fill Safari sign-ins yet. Update the Tandrel app."_s, ErrorCode::failed));
    // run refuses by itself as well and doesn't rely on precheck having been called.
    EXPECT_EQ(executorErrorOf(withoutSafari.run(fill(u"x"_s))), ExecutorError(u"That password can't be filled into a page."_s, ErrorCode::failed));

    // A site where the agent ran its own script, by either of the item's hosts.
    const ExecutorError scripted(u"Your AI agent ran its own script on this site, so Tandrel won't fill a password here."_s, ErrorCode::failed);
    for (const QString& host : { u"bank.example"_s, u"www.bank.example"_s }) {
        safari->scripted = host;
        EXPECT_EQ(precheckFailure(fill(u"s"_s)), scripted) << host.toStdString();
    }
    EXPECT_TRUE(safari->fills.empty());
}

} // namespace
