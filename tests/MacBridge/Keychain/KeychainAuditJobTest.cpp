// The audit branch of the keychain executor, in process: the memory keychain, a picker of the
// test's own and a breach service that answers what the test says.
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "MacBridge/Framework/ActionLogger.h"
#include "MacBridge/Keychain/HTTPSending.h"
#include "MacBridge/Keychain/KeychainExecutor.h"
#include "MacBridge/Keychain/LoginKeychain.h"
#include "MacBridge/Keychain/PasswordExportPicking.h"
#include "Platform/MemoryKeychain.h"
#include "support/Await.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = KeychainItemID::Kind;

// The picker and the breach service write to one list, so a test can check the order of steps
// across the two.
struct Events {
    QStringList happened;
};

struct RecordingLog : ActionLogger {
    QStringList lines;
    QCoro::Task<void> log(QString line) override
    {
        lines << line;
        co_return;
    }
};

// Answers every range request with one status; counts nothing as breached.
struct BreachService : HTTPSending {
    explicit BreachService(Events& events) : events(events) { }
    QCoro::Task<Answer> send(HTTPRequest request, qint64) override
    {
        // Noted before the answer is given, so a request that ends in an error status is still on
        // the list.
        events.happened << u"send "_s + request.url.path();
        co_return Answer { status, {}, {} };
    }
    Events& events;
    // Read at each send, so a test can change it between two audits. An answer other than 200
    // makes the breach check fail.
    int status = 200;
};

struct Picker : PasswordExportPicking {
    explicit Picker(Events& events) : events(events) { }
    QCoro::Task<std::optional<QString>> pickExport() override
    {
        events.happened << u"pick"_s;
        // A member named in co_return would be moved from.
        const std::optional<QString> chosen = path;
        co_return chosen;
    }
    // Agrees to each offer but moves nothing: the file stays where it is, although the audit
    // reports it as moved to the Trash.
    QCoro::Task<bool> offerTrash(QString offered) override
    {
        events.happened << u"offer "_s + offered;
        co_return true;
    }
    Events& events;
    // Left empty, it stands for a user who closed the picker without choosing a file.
    std::optional<QString> path;
};

class KeychainAuditJobTest : public ::testing::Test {
protected:
    KeychainAuditJobTest()
    {
        KeychainExecutor::Parts parts;
        parts.store = std::make_shared<LoginKeychain>(platform);
        parts.sender = sender;
        parts.authenticate = [](QString) -> QCoro::Task<bool> { co_return true; };
        parts.log = log;
        parts.isOn = [] { return true; };
        parts.exports = picker;
        parts.bundleIdentifier = u"app.tandrel"_s;
        parts.now = [] { return QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC); };
        executor = std::make_unique<KeychainExecutor>(std::move(parts));
    }

    // Makes a new job for each call, so one test can run several audits on the same executor. An
    // ExecutorError passes through here and fails the test; failure() below is for runs that are
    // expected to end in one.
    JSONValue audit(JSONObject args) { return awaitTask(executor->run(job(std::move(args)))); }
    std::optional<ExecutorError> failure(JSONObject args) { return executorErrorOf(executor->run(job(std::move(args)))); }
    static Job job(JSONObject args)
    {
        Job made;
        made.id = u"audit"_s;
        made.kind = JobKind::keychainAudit;
        made.args = std::move(args);
        made.autonomous = true;
        return made;
    }
    // With asking set, the item becomes one that macOS would ask the user about before another app
    // may read it.
    void save(const QString& service, const QString& account, const QByteArray& secret, bool asking = false)
    {
        const KeychainItem item { KeychainItemClass::genericPassword, service, account, std::nullopt };
        platform->add(item, secret);
        if (asking)
            platform->markAsking(item);
    }
    QString exportFile(const QByteArray& bytes)
    {
        // The name is the same each time, so a second call in a test replaces the first file. The
        // QFile closes as the function returns, which puts the bytes on disk before the audit
        // opens them.
        const QString path = folder.filePath(u"Passwords.csv"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // Comparing JSON text keeps a missing key, "(none)", apart from a key that holds null, "null".
    static std::string text(const std::optional<JSONValue>& value) { return value ? JSCompatibleJSON::stringify(*value).toStdString() : "(none)"; }

    QTemporaryDir folder;
    // Declared before the sender and the picker, which take a reference to it while they are built
    // and are destroyed before it.
    Events events;
    std::shared_ptr<MemoryKeychain> platform = std::make_shared<MemoryKeychain>();
    std::shared_ptr<BreachService> sender = std::make_shared<BreachService>(events);
    std::shared_ptr<Picker> picker = std::make_shared<Picker>(events);
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    std::unique_ptr<KeychainExecutor> executor;
};

TEST_F(KeychainAuditJobTest, ItemsThatWouldAskAreListedAsNotChecked)
{
    save(u"mail.example.com"_s, u"me"_s, "theirs", true);
    save(u"bank.example"_s, u"me"_s, "theirs too", true);
    // This item could be read without asking, yet it is neither counted as checked nor listed as
    // skipped.
    save(u"com.apple.x"_s, u"me"_s, "hidden");
    const JSONValue answer = audit({ { u"check_breaches"_s, u"true"_s }, { u"limit"_s, 1 } });
    EXPECT_EQ(text(answer[u"checked"_s]), "0");
    EXPECT_EQ(text(answer[u"findings"_s]), "[]");
    // The limit of 1 also shortens not_checked, where bank.example is listed and mail.example.com
    // is cut. truncated speaks for the findings alone, and there are none.
    EXPECT_EQ(text(answer[u"truncated"_s]), "false");
    EXPECT_EQ(text(answer[u"breach_check"_s]), "false") << "the text \"true\" is not the boolean";
    // breached is null when no breach check ran; 0 would claim that one had run and found nothing.
    EXPECT_EQ(text(answer[u"summary"_s]), R"({"breached":null,"old":0,"reused":0,"weak":0})");
    const std::string bank = KeychainItemID { Kind::generic, u"bank.example"_s, u"me"_s }.encoded().toStdString();
    EXPECT_EQ(text(answer[u"not_checked"_s]), R"([{"account":"me","id":")" + bank + R"(","service":"bank.example"}])");
    EXPECT_EQ(text(answer[u"not_checked_note"_s]),
        "\"Items another app saved: macOS asks the user before Tandrel may read each one, so they were skipped.\"");
    EXPECT_EQ(text(answer[u"source"_s]), "\"keychain\"");
    EXPECT_TRUE(events.happened.isEmpty()) << events.happened.join(u", "_s).toStdString();
}

TEST_F(KeychainAuditJobTest, FindsProblemsInTheKeychainWithoutShowingAPassword)
{
    // The number is padded to three digits, site000.example to site249.example, which the query
    // further down relies on.
    for (int i = 0; i < 250; ++i)
        save(u"site%1.example"_s.arg(i, 3, 10, QChar(u'0')), u"me"_s, "letmein");
    save(u"strong.example"_s, u"me"_s, "Vq7#pLm2$wXz9!");
    const JSONValue answer = audit({});
    EXPECT_EQ(text(answer[u"checked"_s]), "251");
    // Each of the 250 items is both reused and weak but counts once here. The strong one makes up
    // the 251 checked.
    EXPECT_EQ(text(answer[u"with_problems"_s]), "250");
    // Without a limit argument the findings stop at 200, so 50 are left out and truncated is true.
    EXPECT_EQ(answer[u"findings"_s]->array()->size(), 200u);
    EXPECT_EQ(text(answer[u"truncated"_s]), "true");
    EXPECT_EQ(text(answer[u"summary"_s]), R"({"breached":null,"old":0,"reused":250,"weak":250})");
    const std::string whole = text(answer);
    EXPECT_EQ(whole.find("letmein"), std::string::npos) << "no password in the answer";
    // Upper-casing the answer first finds the digest in either case.
    EXPECT_EQ(QString::fromStdString(whole).toUpper().indexOf(u"B7A875"_s), -1) << "no digest of the password in the answer";
    EXPECT_EQ(log->lines, QStringList { u"Checked 251 passwords in the keychain: 250 with problems"_s });

    // The query ignores case and matches site000 to site009, ten items. With a limit of 0 their
    // problems are still found but not shown, so truncated is true.
    const JSONValue none = audit({ { u"limit"_s, 0 }, { u"query"_s, u"SITE00"_s } });
    EXPECT_EQ(text(none[u"checked"_s]), "10");
    EXPECT_EQ(text(none[u"findings"_s]), "[]");
    EXPECT_EQ(text(none[u"truncated"_s]), "true");
    EXPECT_EQ(text(none[u"not_checked"_s]), "[]");
    EXPECT_EQ(text(audit({ { u"limit"_s, 250 } })[u"truncated"_s]), "false");
}

TEST_F(KeychainAuditJobTest, AnExportIsReadOfferedToTheTrashAndThenChecked)
{
    picker->path = exportFile("Title,URL,Username,Password\nBank,https://bank.example/,me,hunter2\nShop,shop.example,me,hunter2\n");
    const JSONValue answer = audit({ { u"source"_s, u"passwords_export"_s }, { u"check_breaches"_s, true } });
    EXPECT_EQ(events.happened.mid(0, 2), (QStringList { u"pick"_s, u"offer "_s + *picker->path }));
    // The file holds readable passwords, so it is offered to the Trash before the network is used.
    // Both rows share one password, which needs a single request.
    EXPECT_EQ(events.happened.size(), 3) << "one prefix for the one password, after the offer";
    EXPECT_TRUE(events.happened.value(2).startsWith(u"send /range/"_s));
    EXPECT_EQ(text(answer[u"source"_s]), "\"passwords_export\"");
    EXPECT_EQ(text(answer[u"export_moved_to_trash"_s]), "true");
    // old is null because an export has no modification dates to judge by. breached is 0 because
    // the check did run.
    EXPECT_EQ(text(answer[u"summary"_s]), R"({"breached":0,"old":null,"reused":2,"weak":2})");
    // The key is left out altogether for an export, whereas a keychain audit with nothing skipped
    // gives an empty list.
    EXPECT_EQ(answer[u"not_checked"_s], std::nullopt);
    EXPECT_EQ(answer[u"not_checked_note"_s], std::nullopt);
    EXPECT_EQ(log->lines, QStringList { u"Checked 2 passwords from a Passwords export: 2 with problems (breach check on)"_s });
    EXPECT_EQ(text(answer).find("hunter2"), std::string::npos);
}

TEST_F(KeychainAuditJobTest, AnExportPickedThroughALinkIsReadAsTheFileItNames)
{
    picker->path = folder.filePath(u"Link to Passwords.csv"_s);
    // The link itself is not a regular file, so the test for pipes and devices has to look at what
    // it points to.
    ASSERT_TRUE(QFile::link(exportFile("Title,URL,Username,Password\nBank,https://bank.example/,me,hunter2\n"), *picker->path));
    const JSONValue answer = audit({ { u"source"_s, u"passwords_export"_s } });
    EXPECT_EQ(text(answer[u"checked"_s]), "1");
}

TEST_F(KeychainAuditJobTest, ExportFailures)
{
    const JSONObject fromExport { { u"source"_s, u"passwords_export"_s }, { u"check_breaches"_s, true } };
    // picker->path has not been set yet, so this is the user who picks nothing.
    EXPECT_EQ(failure(fromExport), ExecutorError(u"The user didn't pick an export file on the Mac."_s, ErrorCode::failed));

    picker->path = folder.filePath(u"missing.csv"_s);
    EXPECT_EQ(failure(fromExport), ExecutorError(u"That file couldn't be read."_s, ErrorCode::failed));

    // A pipe with no writer would hold an open that waits: refused without reading or offering it.
    events.happened.clear();
    picker->path = folder.filePath(u"Passwords pipe.csv"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(*picker->path).constData(), 0600), 0);
    EXPECT_EQ(failure(fromExport),
        ExecutorError(u"“Passwords pipe.csv” is a pipe, socket or device, not a file, so Tandrel doesn't read it."_s, ErrorCode::failed));
    EXPECT_EQ(events.happened, QStringList { u"pick"_s });

    // One byte over the limit: refused before it is parsed or offered to the Trash.
    events.happened.clear();
    // "password\n" takes 9 bytes, so the filler of maxExportBytes + 1 - 9 brings the file to
    // exactly one byte over the limit.
    picker->path = exportFile(QByteArray("password\n") + QByteArray(KeychainAudit::maxExportBytes + 1 - 9, 'x'));
    EXPECT_EQ(failure(fromExport), ExecutorError(u"That file is too large to be a password export."_s, ErrorCode::failed));
    EXPECT_EQ(events.happened, QStringList { u"pick"_s });

    picker->path = exportFile("password\nabc\n");
    // This export is read without trouble, so the failure comes from the last step, after the
    // offer.
    sender->status = 503;
    events.happened.clear();
    EXPECT_EQ(failure(fromExport),
        ExecutorError(u"The breach check service didn't answer (HTTP 503). Nothing else was sent."_s, ErrorCode::failed));
    EXPECT_EQ(events.happened.mid(0, 2), (QStringList { u"pick"_s, u"offer "_s + *picker->path })) << "offered before the check failed";
    // The log line belongs to a finished audit: none of the five failures above wrote one.
    EXPECT_TRUE(log->lines.isEmpty());
}

TEST_F(KeychainAuditJobTest, ABreachCheckOverNothingStillCountsAsRun)
{
    // The source must match in case, so this spelling falls back to the keychain and no picker
    // opens.
    const JSONValue answer = audit({ { u"check_breaches"_s, true }, { u"source"_s, u"PASSWORDS_EXPORT"_s } });
    EXPECT_TRUE(events.happened.isEmpty());
    EXPECT_EQ(text(answer[u"breach_check"_s]), "true");
    EXPECT_EQ(text(answer[u"source"_s]), "\"keychain\"");
    // The keychain is empty, so there is no prefix to ask about and nothing is sent. The check was
    // still requested, which makes breached 0 and not null.
    EXPECT_EQ(text(answer[u"summary"_s]), R"({"breached":0,"old":0,"reused":0,"weak":0})");
    EXPECT_EQ(log->lines, QStringList { u"Checked 0 passwords in the keychain: 0 with problems (breach check on)"_s });
}

} // namespace
