#include "MacBridge/Keychain/KeychainExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Keychain/HTTPSending.h"
#include "MacBridge/Keychain/LoginKeychain.h"
#include "MacBridge/Keychain/PasswordExportPicking.h"
#include "Platform/MemoryKeychain.h"
#include "support/Await.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = KeychainItemID::Kind;

struct RecordingLog : ActionLogger {
    QStringList lines;
    QCoro::Task<void> log(QString line) override
    {
        lines << line;
        co_return;
    }
};

// Fails the test if a job sends a request. ADD_FAILURE is used because FAIL() contains a plain
// return, which a coroutine can't have; the empty answer then lets the test run to its end.
struct UnusedSender : HTTPSending {
    QCoro::Task<Answer> send(HTTPRequest, qint64) override
    {
        ADD_FAILURE() << "nothing is sent";
        co_return Answer {};
    }
};

// Picks nothing. The test that uses it needs only that a picker exists.
struct NoPicker : PasswordExportPicking {
    QCoro::Task<std::optional<QString>> pickExport() override { co_return std::nullopt; }
    QCoro::Task<bool> offerTrash(QString) override { co_return false; }
};

// A missing key or a value that isn't an array gives an empty array, so a wrong answer shows up as
// a failed comparison and not as access to an empty optional.
JSONArray arrayOf(const JSONValue& value, const QString& key)
{
    return value[key].value_or(JSONValue()).arrayValue().value_or(JSONArray {});
}

std::string text(const JSONValue& value)
{
    return JSCompatibleJSON::stringify(value).toStdString();
}

class KeychainExecutorTest : public ::testing::Test {
protected:
    KeychainExecutorTest() { rebuild(); }

    // Replaces the executor but keeps the platform and the log, so saved items outlive a rebuild.
    // Without an argument the executor has no picker for exports.
    void rebuild(std::shared_ptr<PasswordExportPicking> exports = nullptr)
    {
        KeychainExecutor::Parts parts;
        parts.store = std::make_shared<LoginKeychain>(platform);
        parts.sender = std::make_shared<UnusedSender>();
        // This lambda is a coroutine, and its captured pointer lives in the lambda object, not in
        // the coroutine's frame. The executor has to keep the function alive until the task ends.
        // The reason is taken by value for the same lifetime concern.
        parts.authenticate = [this](QString reason) -> QCoro::Task<bool> {
            reasons << reason;
            co_return confirms;
        };
        parts.log = log;
        // Reads the switch at each call, so a test can flip it without a rebuild.
        parts.isOn = [this] { return on.load(); };
        parts.exports = std::move(exports);
        parts.bundleIdentifier = u"app.tandrel"_s;
        // Fixed bytes make generated passwords predictable, and the counter shows whether a
        // refused job got as far as making one.
        parts.random = [this](qsizetype count) {
            ++randomCalls;
            return QByteArray(count, '\x05');
        };
        executor = std::make_unique<KeychainExecutor>(std::move(parts));
    }

    // With unattended false, autonomous keeps its default, as in a job that never mentions it.
    static Job job(const JobKind& kind, JSONObject args = {}, bool unattended = true)
    {
        Job made;
        made.id = u"job-1"_s;
        made.kind = kind;
        made.args = std::move(args);
        if (unattended)
            made.autonomous = true;
        return made;
    }
    // Lets an error escape and fail the test; failure() below is for jobs expected to be refused.
    JSONValue run(const Job& job) { return awaitTask(executor->run(job)); }
    std::optional<ExecutorError> failure(const Job& job) { return executorErrorOf(executor->run(job)); }
    QString describe(const Job& job) { return awaitTask(executor->describe(job)); }
    // Writes straight to the store, which lets tests plant items under names reserved for macOS
    // and this app.
    void save(Kind kind, const QString& service, const QString& account, std::optional<QString> label = {})
    {
        LoginKeychain(platform).add({ kind, service, account }, label, "pw");
    }

    std::shared_ptr<MemoryKeychain> platform = std::make_shared<MemoryKeychain>();
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    std::atomic<bool> on { true };
    bool confirms = true;
    QStringList reasons;
    int randomCalls = 0;
    // Declared last and so destroyed first: its callbacks point into this fixture and must not
    // outlive the members they use.
    std::unique_ptr<KeychainExecutor> executor;
};

// With the switch off the capability disappears, and precheck and run each refuse with their own
// text. The run uses an attended job, so an empty list of reasons proves that the switch is
// checked before the person is asked.
TEST_F(KeychainExecutorTest, TheSwitchComesFirst)
{
    EXPECT_EQ(executor->capabilities(), QStringList { u"keychain"_s });
    on = false;
    EXPECT_TRUE(executor->capabilities().isEmpty());
    EXPECT_EQ(executorErrorOf(executor->precheck(job(JobKind::keychainList))),
        ExecutorError(u"Keychain is turned off in the Tandrel app on this Mac. Only the user can turn it on there."_s, ErrorCode::failed));
    EXPECT_EQ(failure(job(JobKind::keychainList, {}, false)),
        ExecutorError(u"Keychain is turned off in the Tandrel app on this Mac."_s, ErrorCode::failed));
    EXPECT_TRUE(reasons.isEmpty()) << "no prompt with the switch off";
}

TEST_F(KeychainExecutorTest, AsksThePersonUnlessTheJobRunsUnattended)
{
    Job plain = job(JobKind::keychainList, {}, false);
    run(plain);
    EXPECT_EQ(reasons, QStringList { u"List your saved password names (not the passwords)"_s });

    Job unattended = job(JobKind::keychainList);
    run(unattended);
    EXPECT_EQ(reasons.size(), 1);

    // Either mark overrides the unattended setting. The count of prompts goes from 1 to 2 for
    // needsConfirm and to 3 for a non-empty held list.
    Job flagged = unattended;
    flagged.needsConfirm = true;
    run(flagged);
    Job held = unattended;
    held.held = QStringList { u"tap"_s };
    run(held);
    EXPECT_EQ(reasons.size(), 3);

    // Four runs have succeeded by now, so four log lines remain after the refusal.
    confirms = false;
    EXPECT_EQ(failure(plain), ExecutorError(u"The user didn't confirm with Touch ID or the Mac password."_s, ErrorCode::failed));
    EXPECT_EQ(log->lines.size(), 4) << "a refused job writes no line";
}

TEST_F(KeychainExecutorTest, ListsNamesMatchingAQueryUpToALimit)
{
    // Two visible items and two reserved ones. "Bank" is saved second but expected first, so the
    // list is sorted and not in the order of saving.
    save(Kind::internet, u"mail.example.com"_s, u"me"_s, u"Work Mail"_s);
    save(Kind::generic, u"Bank"_s, u"me"_s);
    save(Kind::generic, u"com.apple.account"_s, u"mail"_s);
    save(Kind::generic, u"app.tandrel.device"_s, u"device-token"_s);

    const auto services = [](const JSONValue& result) {
        QStringList names;
        for (const JSONValue& item : arrayOf(result, u"items"_s))
            names << *item[u"service"_s]->string();
        return names;
    };
    EXPECT_EQ(services(run(job(JobKind::keychainList))), (QStringList { u"Bank"_s, u"mail.example.com"_s }));
    // Matches the label "Work Mail" without regard to case; the service name contains no "work".
    EXPECT_EQ(services(run(job(JobKind::keychainList, { { u"query"_s, u"WORK mail"_s } }))), QStringList { u"mail.example.com"_s });
    // The com.apple item has the account "mail" and would match if reserved items were not left
    // out.
    EXPECT_EQ(services(run(job(JobKind::keychainList, { { u"query"_s, u"mail"_s } }))), QStringList { u"mail.example.com"_s })
        << "macOS's items never show";
    EXPECT_EQ(services(run(job(JobKind::keychainList, { { u"query"_s, u""_s } }))).size(), 2);

    // Fractions are cut, so 1.9 shows one item; negative limits count as 0; 1e300 must be clamped
    // before it becomes an integer, since it fits in none. A limit given as text is ignored and
    // both items appear. The truncated flag is true whenever items were left out, even when none
    // is shown.
    struct Limit {
        JSONValue limit;
        int shown;
        bool truncated;
    } limits[] = { { 0, 0, true }, { 1.9, 1, true }, { -3, 0, true }, { 1e300, 2, false }, { u"1"_s, 2, false } };
    for (const Limit& l : limits) {
        log->lines.clear();
        const JSONValue result = run(job(JobKind::keychainList, { { u"limit"_s, l.limit } }));
        EXPECT_EQ(services(result).size(), l.shown) << text(l.limit);
        EXPECT_EQ(result[u"truncated"_s], JSONValue(l.truncated)) << text(l.limit);
        // The log counts the names shown, not those that matched.
        EXPECT_EQ(log->lines, QStringList { u"Listed %1 keychain item names"_s.arg(l.shown) });
    }
    // Index 1 is the mail item, as "Bank" sorts before it.
    const JSONValue first = arrayOf(run(job(JobKind::keychainList)), u"items"_s).at(1);
    EXPECT_EQ(first[u"label"_s], JSONValue(u"Work Mail"_s));
    EXPECT_EQ(KeychainItemID::fromEncoded(*first[u"id"_s]->string()), (KeychainItemID { Kind::internet, u"mail.example.com"_s, u"me"_s }));
}

TEST_F(KeychainExecutorTest, AddsReplacesAndDeletes)
{
    // The kind is compared exactly, so "Internet" with a capital is not taken as an internet item.
    const JSONValue added = run(job(JobKind::keychainAdd, { { u"service"_s, u"example.com"_s }, { u"account"_s, u"me"_s },
                                                               { u"value"_s, u"hunter2"_s }, { u"label"_s, u"Example"_s }, { u"kind"_s, u"Internet"_s } }));
    EXPECT_EQ(added[u"saved"_s], JSONValue(true));
    EXPECT_EQ(added[u"generated"_s], JSONValue(false));
    const KeychainItemID item { Kind::generic, u"example.com"_s, u"me"_s };
    EXPECT_EQ(KeychainItemID::fromEncoded(*added[u"id"_s]->string()), item) << "a kind of another case makes a generic item";
    EXPECT_EQ(LoginKeychain(platform).secret(item), "hunter2");
    // The answer goes to the agent, so the password must not occur anywhere in it.
    EXPECT_EQ(text(added).find("hunter2"), std::string::npos);

    // Service and account together identify an item. An add never overwrites, so replacing a
    // password takes an explicit update.
    EXPECT_EQ(failure(job(JobKind::keychainAdd, { { u"service"_s, u"example.com"_s }, { u"account"_s, u"me"_s }, { u"value"_s, u"x"_s } })),
        ExecutorError(u"An item with that name and account already exists. Use keychain_update."_s, ErrorCode::failed));

    const QString id = item.encoded();
    // The length 12.9 is cut to 12, the smallest allowed, and the update keeps the item's id.
    const JSONValue updated = run(job(JobKind::keychainUpdate, { { u"id"_s, id }, { u"generate"_s, 12.9 } }));
    EXPECT_EQ(updated[u"generated"_s], JSONValue(true));
    EXPECT_EQ(KeychainItemID::fromEncoded(*updated[u"id"_s]->string()), item);
    EXPECT_EQ(LoginKeychain(platform).secret(item), QByteArray(12, 'F')) << "byte 5 is the alphabet's sixth letter";

    EXPECT_EQ(text(run(job(JobKind::keychainDelete, { { u"id"_s, id } }))),
        R"({"account":"me","deleted":true,"service":"example.com"})");
    EXPECT_EQ(failure(job(JobKind::keychainDelete, { { u"id"_s, id } })),
        ExecutorError(u"No such item in the login keychain. List them again with keychain_list."_s, ErrorCode::failed));
    // Three lines for three changes: the refused second add and the refused second delete wrote
    // none.
    EXPECT_EQ(log->lines, (QStringList { u"Saved a keychain password for “example.com” (me)"_s,
                              u"Replaced the keychain password for “example.com” (me)"_s,
                              u"Deleted the keychain password for “example.com” (me)"_s }));
}

TEST_F(KeychainExecutorTest, RefusesBadPasswordsAndNamesBeforeMakingOne)
{
    // Extra arguments replace the defaults, which lets a case choose another service.
    const auto add = [](JSONObject more) {
        JSONObject args { { u"service"_s, u"example.com"_s }, { u"account"_s, u"me"_s } };
        for (auto& [key, value] : more)
            args.insert_or_assign(key, value);
        return job(JobKind::keychainAdd, std::move(args));
    };
    const ExecutorError range(u"\"generate\" is 12 to 128."_s, ErrorCode::failed);
    // 11 and 129 lie just outside the range. The huge values can't be converted to an integer, so
    // they must meet the same refusal before any conversion.
    for (const JSONValue& length : { JSONValue(11), JSONValue(129), JSONValue(1e300), JSONValue(-1e300) })
        EXPECT_EQ(failure(add({ { u"generate"_s, length } })), range) << text(length);
    // A boolean is no length, so it counts as absent and the job is left without a value. This is
    // an input error, unlike a number out of range.
    EXPECT_EQ(failure(add({ { u"generate"_s, true } })), ExecutorError(u"\"value\" is required."_s, ErrorCode::invalidInput));
    EXPECT_EQ(failure(job(JobKind::keychainAdd, { { u"account"_s, u"me"_s }, { u"value"_s, u"x"_s } })),
        ExecutorError(u"\"service\" is required."_s, ErrorCode::invalidInput));
    // The length is valid, so the reserved name alone causes the refusal; the odd capitals show
    // that the name is compared without regard to case.
    EXPECT_EQ(failure(job(JobKind::keychainAdd, { { u"service"_s, u"COM.Apple.x"_s }, { u"account"_s, u"me"_s }, { u"generate"_s, 20 } })),
        ExecutorError(u"That name is reserved on this Mac."_s, ErrorCode::failed));
    EXPECT_EQ(randomCalls, 0) << "no password was made for a refused job";
    EXPECT_TRUE(LoginKeychain(platform).list().empty());

    // Both ends of the range are allowed. Each length gets its own service, or the second add
    // would fail because the item exists.
    for (const int length : { 12, 128 })
        EXPECT_EQ(run(add({ { u"generate"_s, length }, { u"service"_s, u"site%1"_s.arg(length) } }))[u"generated"_s], JSONValue(true));

    EXPECT_EQ(failure(job(JobKind::keychainUpdate, { { u"id"_s, u"not an id"_s }, { u"value"_s, u"x"_s } })),
        ExecutorError(u"That isn't a keychain item id. List them with keychain_list."_s, ErrorCode::failed));
    // The id is well formed, so decoding succeeds and the refusal comes from the reserved name
    // behind it.
    EXPECT_EQ(failure(job(JobKind::keychainDelete, { { u"id"_s, KeychainItemID { Kind::generic, u"app.tandrel.device"_s, u"t"_s }.encoded() } })),
        ExecutorError(u"That item belongs to this app or to macOS and can't be used."_s, ErrorCode::failed));
    EXPECT_EQ(failure(job(JobKind::keychainDelete)), ExecutorError(u"\"id\" is required."_s, ErrorCode::invalidInput));
}

TEST_F(KeychainExecutorTest, APasswordsExportNeedsItsPicker)
{
    // Without a picker the job is refused at precheck, before the person is asked to approve
    // something that can't be done.
    const Job exportAudit = job(JobKind::keychainAudit, { { u"source"_s, u"passwords_export"_s } });
    EXPECT_EQ(executorErrorOf(executor->precheck(exportAudit)),
        ExecutorError(u"This Mac can't open a Passwords export yet. Update the Tandrel app."_s, ErrorCode::failed));
    rebuild(std::make_shared<NoPicker>());
    EXPECT_NO_THROW(awaitTask(executor->precheck(exportAudit)));
    EXPECT_TRUE(awaitTask(executor->mustConfirm(job(JobKind::keychainList))));
    EXPECT_EQ(awaitTask(executor->alwaysAllowKey(job(JobKind::keychainList))), std::nullopt);
}

TEST_F(KeychainExecutorTest, DescribesEachKind)
{
    const QString id = KeychainItemID { Kind::internet, u"example.com"_s, u"me"_s }.encoded();
    const QString what = u"“example.com” (me)"_s;
    // Long texts are cut to 80 characters, shown by a query of 90 and a service name of 81. The
    // header value 5 isn't text and is skipped, leaving the body as the place of the password. In
    // the export case check_breaches is the text "true" and not a boolean, so the sentence about
    // breaches is left out.
    struct Case {
        const char* name;
        Job job;
        QString text;
    } cases[] = {
        { "list with a query", job(JobKind::keychainList, { { u"query"_s, QString(90, u'q') } }),
            u"List saved password names matching “"_s + QString(80, u'q') + u"” (not the passwords)"_s },
        { "use without anything", job(JobKind::keychainUse),
            u"Use your password for a saved password to send one GET request to ?, with the password in nowhere (this request will be refused). Your AI agent won't see the password."_s },
        { "use with a header", job(JobKind::keychainUse, { { u"id"_s, id }, { u"request"_s, JSONValue::object({ { u"url"_s, u"https://api.example.com/v1"_s }, { u"method"_s, u"post"_s }, { u"headers"_s, JSONValue::object({ { u"Authorization"_s, u"Bearer {{secret}}"_s } }) } }) } }),
            u"Use your password for “example.com” (me) to send one post request to api.example.com, with the password in the “Authorization” header. Your AI agent won't see the password."_s },
        { "use with the body", job(JobKind::keychainUse, { { u"request"_s, JSONValue::object({ { u"body"_s, u"pw={{secret}}"_s }, { u"headers"_s, JSONValue::object({ { u"X"_s, 5 } }) } }) } }),
            u"Use your password for a saved password to send one GET request to ?, with the password in the body. Your AI agent won't see the password."_s },
        { "add, generated even when false", job(JobKind::keychainAdd, { { u"service"_s, u"s"_s }, { u"account"_s, u"a"_s }, { u"generate"_s, false } }),
            u"Save a new random password for “s” (a)"_s },
        { "add", job(JobKind::keychainAdd, { { u"service"_s, QString(81, u's') } }), u"Save a new password for “"_s + QString(80, u's') + u"” ()"_s },
        { "update", job(JobKind::keychainUpdate, { { u"id"_s, id }, { u"generate"_s, 20 } }), u"Replace the password for "_s + what + u" with a new random one"_s },
        { "delete a bad id", job(JobKind::keychainDelete, { { u"id"_s, u"??"_s } }), u"Delete the saved password for a saved password. This can't be undone."_s },
        { "audit", job(JobKind::keychainAudit, { { u"check_breaches"_s, true } }),
            u"Check your saved keychain passwords for reused, weak and old ones, and check them against known breaches (only a 5-character hash prefix leaves this Mac). Your AI agent gets names and flags, never a password"_s },
        { "audit an export", job(JobKind::keychainAudit, { { u"source"_s, u"passwords_export"_s }, { u"check_breaches"_s, u"true"_s } }),
            u"Check a Passwords export file you pick for reused and weak passwords. Your AI agent gets names and flags, never a password"_s },
        { "fill", job(JobKind::keychainFill, { { u"id"_s, id } }),
            u"Fill your password for “example.com” (me) into the sign-in form on example.com in Safari. Nothing is submitted, and your AI agent won't see the password"_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.job).toStdString(), c.text.toStdString()) << c.name;
}

TEST_F(KeychainExecutorTest, ApprovalShowsWhereThePasswordGoes)
{
    const QString plain = u"You'll confirm with Touch ID next. Your AI agent never sees a password."_s;
    EXPECT_EQ(awaitTask(executor->approvalDetail(job(JobKind::keychainList))).detail, plain);
    // A request that is text and not an object has no parts to show, so the general sentence
    // stands alone.
    EXPECT_EQ(awaitTask(executor->approvalDetail(job(JobKind::keychainUse, { { u"request"_s, u"GET /"_s } }))).detail, plain);

    const QString closing = u"\nApprove only if this is the website's own sign-in or account request. If it posts a comment, message, page or form that other people can read, your password could become public.\nRedirects are refused. You'll confirm with Touch ID next."_s;
    // Accept is listed by name only, while the header that carries the marker is shown with its
    // value and a placeholder, so the person sees exactly where the password goes.
    const JSONValue headers = JSONValue::object({ { u"Authorization"_s, u"Bearer {{secret}}"_s }, { u"Accept"_s, u"*/*"_s } });
    const ApprovalDetail header = awaitTask(executor->approvalDetail(job(JobKind::keychainUse,
        { { u"request"_s, JSONValue::object({ { u"url"_s, u"https://api.example.com/"_s }, { u"headers"_s, headers } }) } })));
    EXPECT_EQ(header.detail.toStdString(),
        (u"GET https://api.example.com/\nYour password goes into: the “Authorization” header\nHeaders: Accept, Authorization: Bearer [YOUR PASSWORD]\nBody: none"_s + closing).toStdString());
    EXPECT_EQ(header.script, std::nullopt);
    EXPECT_TRUE(header.apps.isEmpty());

    // 2000 characters once the marker stands in, the marker at character 1800.
    const QString body = QString(1800, u'a') + u"{{secret}}"_s + QString(2000 - 1800 - 15, u'b');
    const ApprovalDetail long_ = awaitTask(executor->approvalDetail(job(JobKind::keychainUse,
        { { u"request"_s, JSONValue::object({ { u"method"_s, u"POST"_s }, { u"url"_s, QString(400, u'u') }, { u"body"_s, body } }) } })));
    // The body is cut after 1500 characters, which would hide a marker at 1800, so an excerpt
    // around it follows: 200 characters before the placeholder and the 185 that remain after it.
    // The total of 2000 counts the placeholder's 15 characters, not the marker's 10.
    const QString expectedBody = QString(1500, u'a') + u"… (2000 characters in all)\nAround your password: …"_s + QString(200, u'a')
        + u"[YOUR PASSWORD]"_s + QString(185, u'b') + u"…"_s;
    // The address is cut from 400 characters to 300.
    EXPECT_EQ(long_.detail.toStdString(),
        (u"POST "_s + QString(300, u'u') + u"\nYour password goes into: the body\nHeaders: none\nBody: "_s + expectedBody + closing).toStdString());
}

} // namespace
