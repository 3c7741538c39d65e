// The Messages executor beside the SQLite shell it drives, over a history of 20 000 messages in
// 1 000 conversations with archived bodies of about 300 bytes: "messages.chats" (the conversation,
// last-message and unread statements) and a "messages.read" of one conversation's 200 messages,
// each with an attachment (the conversation, message and attachment-list statements). The direct
// side runs the same statements through the shell, one process each, and only reads their output.
// The two sides run in interleaved rounds; the median ratio is printed (target: within 1.5x) and the
// program exits 1 past it (try a `usleep(200000)` in the executor's read to see it).
//
// The hard part is the executor's own work on the answers: reading them into rows, decoding 1 000
// and 200 archived bodies, joining the attachments and writing the records. What would make it
// fail: a second reading of an answer, an answer that falls back from the shell's row reader to the
// general JSON reader, a body scan that is not linear, a lookup per row that walks a list, or a
// statement more than the direct side runs. Neither side can answer from a cache: every iteration
// starts its own shell processes on the file, and both answers are checked before the timing
// starts. The row reader shares a text that repeats from one row to the next, so every message has
// a body of its own and every conversation its own handle: identical ones would hide their cost.

#include "DeviceBridge/Model/Job.h"
#include "MacBridge/Messages/ChatStatements.h"
#include "MacBridge/Messages/MessagesExecutor.h"
#include "MacBridge/Messages/SQLiteCLIStore.h"
#include "MacKit/Actions/MacActions.h"
#include "bench/Interleaved.h"
#include "tests/support/Await.h"
#include "tests/support/ChatDatabase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace tandrel;

constexpr int conversations = 1000;
constexpr int messages = 20000;
constexpr int readCount = 200; // all in conversation 1, each with one attachment

// An archived body of 300 characters that end in the message's number, as SQL over the column i.
QString bodySQL()
{
    const QString placeholder = QStringLiteral("#####");
    const QString literal = test::ChatDatabase::archivedBody(QString(295, u'm') + placeholder);
    const QString placeholderHex = QString::fromLatin1(placeholder.toLatin1().toHex());
    const qsizetype at = literal.indexOf(placeholderHex);
    return QStringLiteral("CAST(%1' || printf('%05d', i) || X'%2 AS BLOB)")
        .arg(literal.left(at), literal.mid(at + placeholderHex.size()));
}

QString historySQL()
{
    return QStringLiteral(R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
  INSERT INTO handle (ROWID, id) SELECT i, '+1555' || printf('%07d', i) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
  INSERT INTO chat (ROWID, guid, style, chat_identifier, service_name, display_name)
  SELECT i, 'iMessage;-;chat' || i, 45, 'chat' || i, 'iMessage', 'Chat ' || i FROM n;
INSERT INTO chat_handle_join SELECT ROWID, ROWID FROM chat;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)
  INSERT INTO message (ROWID, text, attributedBody, handle_id, date, is_from_me, is_read, cache_has_attachments)
  SELECT i, NULL, %3, 1, 700000000000000000 + i * 1000000000, i % 3 = 0, i % 2, i <= %4 FROM n;
INSERT INTO chat_message_join SELECT CASE WHEN ROWID <= %4 THEN 1 ELSE 2 + ROWID % (%1 - 1) END, ROWID, date FROM message;
INSERT INTO attachment (ROWID, filename, mime_type, transfer_name, total_bytes)
  SELECT ROWID, '~/Library/Messages/Attachments/' || ROWID || '.jpg', 'image/jpeg', ROWID || '.jpg', 1000 + ROWID
  FROM message WHERE ROWID <= %4;
INSERT INTO message_attachment_join SELECT ROWID, ROWID FROM attachment;
)")
        .arg(conversations)
        .arg(messages)
        .arg(bodySQL())
        .arg(readCount);
}

struct Fixture {
    QTemporaryDir home;
    QString database = home.filePath(QStringLiteral("chat.db"));
    std::shared_ptr<MacActions> actions = std::make_shared<MacActions>(Programs());
    MessagesExecutor executor { std::make_shared<SQLiteCLIStore>(database, actions), actions, {}, home.path(), 2.0 };

    Fixture() { test::ChatDatabase::create(database, historySQL()); }
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

const JSONObject readArgs { { QStringLiteral("chat"), QStringLiteral("iMessage;-;chat1") }, { QStringLiteral("limit"), readCount } };

JSONValue runJob(const JobKind& kind, JSONObject args)
{
    return awaitTask(fixture().executor.run(Job { .id = QStringLiteral("bench"), .kind = kind, .args = std::move(args) }));
}

// One shell process, as the store runs it; the answer is read whole and not parsed.
QByteArray shell(const QString& statement)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/sqlite3"), { QStringLiteral("-readonly"), QStringLiteral("-json"), fixture().database, statement });
    process.waitForFinished(-1);
    if (process.exitCode() != 0)
        std::abort();
    return process.readAllStandardOutput();
}

std::vector<QString> readStatements()
{
    ChatStatements::MessageFilter filter;
    filter.chat = 1;
    filter.limit = readCount;
    std::vector<qint64> ids;
    for (qint64 id = 1; id <= readCount; ++id)
        ids.push_back(id);
    return { ChatStatements::conversations(), ChatStatements::messages(filter), ChatStatements::attachmentList(ids) };
}

// Both sides must answer in full before anything is timed.
bool answersAreWhole()
{
    const JSONValue chats = runJob(JobKind::messagesChats, {});
    const JSONValue read = runJob(JobKind::messagesRead, readArgs);
    const auto listed = chats.find(QStringLiteral("chats"));
    const auto found = read.find(QStringLiteral("messages"));
    if (!listed || !listed->array() || listed->array()->size() != 30 || !found || !found->array()
        || found->array()->size() != size_t(readCount))
        return false;
    for (const JSONValue& message : *found->array()) {
        const QString* text = message.find(QStringLiteral("text"))->string();
        const QString number = QString::number(*message.find(QStringLiteral("id"))->doubleValue()).rightJustified(5, u'0');
        if (!message.find(QStringLiteral("attachments")) || !text || text->size() != 300 || !text->endsWith(number))
            return false;
    }
    for (const QString& statement : { ChatStatements::conversations(), ChatStatements::lastMessages(), ChatStatements::unreadCounts() })
        if (shell(statement).trimmed().isEmpty())
            return false;
    for (const QString& statement : readStatements())
        if (shell(statement).trimmed().isEmpty())
            return false;
    return true;
}

// What the timed work gave, so none of it can be dropped as unused.
size_t sink = 0;

void directChats()
{
    for (const QString& statement : { ChatStatements::conversations(), ChatStatements::lastMessages(), ChatStatements::unreadCounts() })
        sink += size_t(shell(statement).size());
}

void directRead()
{
    static const std::vector<QString> statements = readStatements();
    for (const QString& statement : statements)
        sink += size_t(shell(statement).size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!answersAreWhole()) {
        std::fprintf(stderr, "an answer came back short or failed; nothing was timed\n");
        return 1;
    }
    bool holds = true;
    const struct {
        const char* name;
        JobKind kind;
        JSONObject args;
        void (*direct)();
    } pairs[] = {
        { "messages.chats / the same statements in the shell", JobKind::messagesChats, {}, directChats },
        { "messages.read of 200 / the same statements in the shell", JobKind::messagesRead, readArgs, directRead },
    };
    for (const auto& pair : pairs)
        holds &= bench::compare({ pair.name, 1.5, 9 }, [&] { sink += runJob(pair.kind, pair.args).isObject(); }, pair.direct).holds;
    std::printf("(%zu)\n", sink % 2);
    return holds ? 0 : 1;
}
