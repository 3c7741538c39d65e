#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "MacBridge/Messages/MessagesExecutor.h"
#include "MacBridge/Messages/SQLiteCLIStore.h"
#include "MacKit/Actions/MacActions.h"
#include "support/Await.h"
#include "support/ChatDatabase.h"
#include "support/Standins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tandrel;
using namespace tandrel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

Job sendJob(JSONObject args)
{
    Job made;
    made.id = u"send-1"_s;
    made.kind = JobKind::messagesSend;
    made.args = std::move(args);
    return made;
}

// One of the arguments a send line holds.
QString argument(const std::string& line, size_t index)
{
    return *JSONValue::parse(QByteArray::fromStdString(line)).array()->at(index).string();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sends through the osascript stand-in, with files from a shared folder and a clock of the test's own.
struct MessagesSendingTest : ::testing::Test {
    QTemporaryDir home;
    QString bin = home.filePath(u"bin"_s);
    QString shared = home.filePath(u"Shared"_s);
    QDateTime now = QDateTime::currentDateTimeUtc();
    MessagesSending sending { [this] { return now; }, 30 };
    std::shared_ptr<MacActions> actions;
    std::unique_ptr<MessagesExecutor> executor;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(bin));
        ASSERT_TRUE(QDir().mkpath(shared));
        const auto standins = copyStandins(bin, { u"osascript"_s });
        ASSERT_FALSE(standins.empty());
        actions = std::make_shared<MacActions>(Programs(standins));
        const QString database = home.filePath(u"chat.db"_s);
        ChatDatabase::create(database);
        make();
    }

    void make()
    {
        const QString folder = QFileInfo(shared).canonicalFilePath();
        AttachmentSources sources { {}, FileAccess([folder] { return QStringList { folder }; }, home.path()), {} };
        executor = std::make_unique<MessagesExecutor>(std::make_shared<SQLiteCLIStore>(home.filePath(u"chat.db"_s), actions),
            actions, std::move(sources), home.path(), 0.02, std::nullopt, sending);
    }

    JSONValue send(JSONObject args) { return awaitTask(executor->run(sendJob(std::move(args)))); }
    std::optional<ExecutorError> refusal(JSONObject args) { return executorErrorOf(executor->run(sendJob(std::move(args)))); }
    void failSendWith(const QByteArray& how) { QFile file(bin + u"/fail.send"_s); file.open(QIODevice::WriteOnly); file.write(how); }

    // The six arguments of each send the stand-in saw.
    std::vector<std::string> sends() const
    {
        std::vector<std::string> lines;
        for (const QByteArray& line : readAll(bin + u"/sends.jsonl"_s).split('\n')) {
            if (!line.isEmpty())
                lines.push_back(line.toStdString());
        }
        return lines;
    }

    QString sharedFile(const QString& name, const QByteArray& bytes = "contents")
    {
        QFile file(QDir(shared).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    QStringList outboxEntries() const { return QDir(executor->outbox()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
};

} // namespace

TEST_F(MessagesSendingTest, cleansTheRecipientAndChoosesTheAccount)
{
    const struct {
        const char* name;
        JSONObject args;
        const char* sent;
    } cases[] = {
        { "a number written with blanks, brackets and dashes", { { "to", " +1 (555) 010-0100\t" }, { "text", "hi" } },
            R"(["to","+15550100100","iMessage","hi","",""])" },
        { "an address as trimmed", { { "to", "\t Anna@Example.com " }, { "link", "https://x.example" }, { "service", "SMS" } },
            R"(["to","Anna@Example.com","SMS","","https://x.example",""])" },
        { "digits of other scripts are numbers too", { { "to", "+٩٧١ ٥٠" }, { "text", "hi" }, { "service", "sms" } },
            R"(["to","+٩٧١٥٠","iMessage","hi","",""])" },
        { "a conversation by its identifier sends to its guid", { { "chat", "chat777" }, { "to", "+1555" }, { "text", "hi" } },
            R"(["chat","iMessage;+;chat777","iMessage","hi","",""])" },
    };
    for (const auto& c : cases) {
        QFile::remove(bin + u"/sends.jsonl"_s);
        const JSONValue answer = send(c.args);
        ASSERT_EQ(sends().size(), 1u) << c.name;
        EXPECT_EQ(sends().front(), c.sent) << c.name;
        EXPECT_EQ(*answer.find(u"to"_s)->string(), argument(c.sent, 1)) << c.name;
        EXPECT_FALSE(answer.find(u"attachment"_s)) << c.name;
    }
}

TEST_F(MessagesSendingTest, aFileIsSentFromAPrivateCopyInTheOutbox)
{
    const QString original = sharedFile(u"notes.txt"_s, "the notes");
    const JSONValue answer = send({ { "to", "+1555" }, { "path", original } });
    EXPECT_EQ(JSCompatibleJSON::utf8(answer), R"({"attachment":"notes.txt","sent":true,"to":"+1555"})");

    const QString copy = argument(sends().at(0), 5);
    EXPECT_EQ(QFileInfo(copy).fileName(), u"notes.txt"_s);
    EXPECT_EQ(QFileInfo(QFileInfo(copy).path()).path(), executor->outbox());
    EXPECT_EQ(readAll(copy), "the notes");
    EXPECT_EQ(executor->outbox(), home.filePath(u"Pictures/.Tandrel outgoing"_s));
    const auto privateFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    EXPECT_EQ(QFileInfo(executor->outbox()).permissions(), privateFolder);
    EXPECT_EQ(QFileInfo(QFileInfo(copy).path()).permissions(), privateFolder);
}

TEST_F(MessagesSendingTest, theCopyIsReadFromTheFileThatWasChecked)
{
    // After the check, a pipe takes the file's name: the copy reads the file checked, and waits on nothing.
    const QString original = sharedFile(u"notes.txt"_s, "the notes");
    const AttachmentSources::File checked { original,
        AttachmentSources::requireFile(ReadableFile::open(original), u"That file"_s) };
    ASSERT_TRUE(QFile::remove(original));
    ASSERT_EQ(::mkfifo(QFile::encodeName(original).constData(), 0600), 0);

    const QString copy = MessagesExecutor::stageInOutbox(executor->outbox(), checked, now);
    EXPECT_EQ(QFileInfo(copy).fileName(), u"notes.txt"_s);
    EXPECT_EQ(readAll(copy), "the notes");
}

TEST_F(MessagesSendingTest, copiesStayADayAndGoWithTheNextSendWithAFile)
{
    send({ { "to", "+1555" }, { "path", sharedFile(u"first.txt"_s) } });
    const QStringList first = outboxEntries();
    ASSERT_EQ(first.size(), 1);

    // A send without a file does not clean up, and a copy younger than a day stays.
    now = now.addSecs(86400 + 60);
    send({ { "to", "+1555" }, { "text", "no file" } });
    EXPECT_EQ(outboxEntries(), first);
    now = now.addSecs(-120);
    send({ { "to", "+1555" }, { "path", sharedFile(u"second.txt"_s) } });
    EXPECT_EQ(outboxEntries().size(), 2);

    // The second copy was made on the file system's clock too, a day before this one.
    now = now.addSecs(120);
    send({ { "to", "+1555" }, { "path", sharedFile(u"third.txt"_s) } });
    const QStringList left = outboxEntries();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(QFile::exists(executor->outbox() + u'/' + left.front() + u"/third.txt"_s));
}

TEST_F(MessagesSendingTest, failuresOfTheScriptRunAreWorded)
{
    EXPECT_EQ(refusal({ { "to", "Anna" }, { "text", "hi" } }), ExecutorError(u"Messages could not do that."_s, ErrorCode::failed))
        << "a name without digits reaches the script as the empty target";

    failSendWith("automation");
    EXPECT_EQ(refusal({ { "to", "+1555" }, { "text", "hi" } }),
        ExecutorError(u"Tandrel isn't allowed to control Messages. The user can allow it in System Settings, Privacy & "
                      "Security, Automation."_s,
            ErrorCode::failed));

    failSendWith("hang");
    sending.timeLimit = 0.3;
    make();
    EXPECT_EQ(refusal({ { "to", "+1555" }, { "text", "hi" } }), ExecutorError(u"Messages did not answer in time."_s, ErrorCode::failed));

    sending.timeLimit = 30;
    make();
    QTimer::singleShot(300, [this] { actions->runner().stopAll(); });
    EXPECT_EQ(refusal({ { "to", "+1555" }, { "text", "hi" } }), ExecutorError(u"Stopped on this Mac."_s, ErrorCode::failed));
}

TEST_F(MessagesSendingTest, nothingRunsForARefusedTargetOrFile)
{
    const struct {
        const char* name;
        JSONObject args;
        std::optional<ExecutorError> error; // none: any refusal of the shared folders
    } cases[] = {
        { "an unknown conversation, even with a valid to", { { "chat", "nobody" }, { "to", "+1555" }, { "text", "hi" } },
            ExecutorError(MessagesExecutor::noSuchChatText, ErrorCode::failed) },
        { "an empty to", { { "to", "" }, { "text", "hi" } }, ExecutorError(u"\"to\" is required."_s, ErrorCode::invalidInput) },
        { "a shared folder as the file", { { "to", "+1555" }, { "path", shared } },
            ExecutorError(u"That file is a folder. Send one file."_s, ErrorCode::failed) },
        { "a missing shared file", { { "to", "+1555" }, { "path", shared + u"/gone.txt"_s } },
            ExecutorError(u"That file doesn't exist."_s, ErrorCode::failed) },
        { "a pipe in a shared folder, which no copy waits on", { { "to", "+1555" }, { "path", shared + u"/pipe"_s } },
            ExecutorError(u"That file is a pipe, socket or device, not a file, so Tandrel doesn't read it."_s, ErrorCode::failed) },
        { "a file outside the shared folders", { { "to", "+1555" }, { "path", home.filePath(u"chat.db"_s) } }, std::nullopt },
        { "an iCloud Drive file without iCloud Drive", { { "to", "+1555" }, { "file", "a.txt" } },
            ExecutorError(u"iCloud Drive isn't on this Mac."_s, ErrorCode::failed) },
        { "a photo without a photo export", { { "to", "+1555" }, { "photo", "p1" } },
            ExecutorError(u"Photos isn't available to Tandrel on this Mac. The user can turn on Photos in the app."_s, ErrorCode::failed) },
    };
    ASSERT_EQ(::mkfifo(QFile::encodeName(shared + u"/pipe"_s).constData(), 0600), 0);
    for (const auto& c : cases) {
        const std::optional<ExecutorError> error = refusal(c.args);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(*error, c.error.value_or(ExecutorError(error->message(), ErrorCode::failed))) << c.name;
    }
    EXPECT_TRUE(sends().empty());
    EXPECT_FALSE(QFileInfo::exists(executor->outbox()));
}
