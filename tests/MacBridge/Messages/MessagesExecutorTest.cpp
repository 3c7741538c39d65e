/*
 * Tests MessagesExecutor in two settings. In the first, jobs read a real history file through the
 * SQLite shell, behind a store that records each statement and can run a hook after each answer;
 * the hook is how a test adds a message or stops the runner in the middle of a wait. In the
 * second, canned conversation rows replace the database, so wording, approval keys and the checks
 * before a send run on known input. Static helpers that turn rows into chats and messages are
 * tested directly.
 */
#include "MacBridge/Messages/MessagesExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Wording/MessageWords.h"
#include "MacBridge/Messages/ChatStatements.h"
#include "MacBridge/Messages/SQLiteCLIStore.h"
#include "MacKit/Actions/MacActions.h"
#include "support/Await.h"
#include "support/ChatDatabase.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace tandrel;
using namespace tandrel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The id is the same for every job; the tests tell jobs apart by kind and arguments only.
Job job(const JobKind& kind, JSONObject args = {})
{
    Job made;
    made.id = u"job-1"_s;
    made.kind = kind;
    made.args = std::move(args);
    return made;
}

// Results are compared as serialized text. A literal compared directly has to match that form
// exactly, with no spaces and keys in sorted order, as in
// {"last_id":2,"messages":[],"untrusted":true}; longer expectations are parsed and serialized
// again, so their layout is free.
std::string text(const JSONValue& value)
{
    return JSCompatibleJSON::utf8(value).toStdString();
}

// Keeps every statement and passes it on; tells the test after each answer.
class WatchedStore : public ChatStore {
public:
    explicit WatchedStore(std::shared_ptr<ChatStore> inner) : inner(std::move(inner)) { }

    // The statement is taken by value because the coroutine still needs it after the co_await,
    // when a caller's string might be gone.
    QCoro::Task<std::vector<JSONObject>> rows(QString statement) override
    {
        // Recorded before the query runs, so the hook already finds its own statement in the list:
        // during the third answer the size is 3.
        statements.push_back(statement);
        std::vector<JSONObject> answer = co_await inner->rows(statement);
        // The rows are already fetched at this point, so whatever the hook writes to the database
        // shows up only in the next read.
        if (answered)
            answered(statement);
        co_return answer;
    }

    std::shared_ptr<ChatStore> inner;
    QStringList statements;
    std::function<void(const QString&)> answered;
};

// The executor over a real history file, read through the SQLite shell.
struct MessagesExecutorTest : ::testing::Test {
    QTemporaryDir home;
    // The members from here on are built in this order from one another: the path needs home, the
    // store needs the path and actions, and the executor needs the store. Moving one above what it
    // uses would read an unbuilt member.
    QString database = home.filePath(u"chat.db"_s);
    std::shared_ptr<MacActions> actions = std::make_shared<MacActions>(Programs());
    std::shared_ptr<WatchedStore> store
        = std::make_shared<WatchedStore>(std::make_shared<SQLiteCLIStore>(database, actions));
    // The last argument is the pause between the re-reads of a waiting job. It is kept tiny so
    // that a wait gets through many reads quickly.
    MessagesExecutor executor { store, actions, {}, home.path(), 0.02 };

    // The file is created only after the executor exists, which works as long as nothing opens the
    // database before the first job.
    void SetUp() override { ChatDatabase::create(database); }

    JSONValue run(const JobKind& kind, JSONObject args = {}) { return awaitTask(executor.run(job(kind, std::move(args)))); }

    // The ids of a read's messages, in order.
    std::vector<double> ids(const JSONObject& args)
    {
        std::vector<double> found;
        const JSONValue answer = run(JobKind::messagesRead, args);
        // Every "messages" answer is expected to hold an array of objects with numeric ids; the
        // ids compare as doubles, exact for numbers this small.
        for (const JSONValue& message : *answer.find(u"messages"_s)->array())
            found.push_back(*message.find(u"id"_s)->doubleValue());
        return found;
    }

    // The "chat" guids of a listing, in order.
    QStringList chats(const JSONObject& args)
    {
        QStringList found;
        const JSONValue answer = run(JobKind::messagesChats, args);
        for (const JSONValue& chat : *answer.find(u"chats"_s)->array())
            found << *chat.find(u"chat"_s)->string();
        return found;
    }

    // Gives the ExecutorError that the action throws. If it throws nothing, the test is marked as
    // failed and an error with an empty message comes back, so the caller's comparison fails as
    // well. Exceptions of other types pass through.
    ExecutorError refusal(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const ExecutorError& error) {
            return error;
        }
        ADD_FAILURE() << "no refusal";
        return ExecutorError(QString(), ErrorCode::failed);
    }
};

// Conversation guids of the sample database, in three parts: service, a mark that is - for one
// person and + for the group, and the identifier. The mixed case in alice matters to the tests of
// case-insensitive search.
const QString one = u"iMessage;-;+15550001"_s;
const QString club = u"iMessage;+;chat777"_s;
const QString alice = u"iMessage;-;Alice@Example.com"_s;

} // namespace

TEST_F(MessagesExecutorTest, listsConversationsNewestFirstWithUnreadCountsAndLastMessages)
{
    // The expected listing is kept in ChatDatabase beside the sample rows, so a change to the rows
    // has to change both.
    const JSONValue answer = run(JobKind::messagesChats);
    const JSONValue expected = JSONValue::parse(QByteArray(ChatDatabase::sampleChats));
    EXPECT_EQ(text(answer), text(expected));
}

TEST_F(MessagesExecutorTest, listingFiltersAndLimits)
{
    // With no filter the order is club, alice, one. A limit below 1 is raised to 1, and a limit
    // that isn't a number is ignored. The query is looked for in the name, the handles and the
    // identifier, whatever the case, but not in the guid or service. Filters must all hold:
    // "+1555" matches only one, which has nothing unread, so adding unread_only leaves an empty
    // list.
    const struct {
        const char* name;
        JSONObject args;
        QStringList chats;
    } cases[] = {
        { "a limit of 0 gives one", { { u"limit"_s, 0 } }, { club } },
        { "a limit of 2", { { u"limit"_s, 2 } }, { club, alice } },
        { "a limit in text is no limit", { { u"limit"_s, u"1"_s } }, { club, alice, one } },
        { "unread only", { { u"unread_only"_s, true } }, { club, alice } },
        { "the name in any case", { { u"query"_s, u"bOOK"_s } }, { club } },
        { "a handle of a group", { { u"query"_s, u"G"_s } }, { club } },
        { "the identifier", { { u"query"_s, u"5550001"_s } }, { one } },
        { "the identifier in another case", { { u"query"_s, u"alice@EXAMPLE"_s } }, { alice } },
        { "an empty query keeps none", { { u"query"_s, u""_s } }, {} },
        { "a query nobody matches", { { u"query"_s, u"zed"_s } }, {} },
        { "the service is not searched", { { u"query"_s, u"imessage"_s } }, {} },
        { "unread only with a query", { { u"query"_s, u"+1555"_s }, { u"unread_only"_s, true } }, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(chats(c.args), c.chats) << c.name;
}

TEST_F(MessagesExecutorTest, readsOneConversationOldestFirstWithSendersAndMe)
{
    // last_id is the id of the last message returned, here 2, even though that message is my own.
    // A caller passes it as "after" to read on from there.
    const JSONValue answer = run(JobKind::messagesRead, { { u"chat"_s, one } });
    EXPECT_EQ(text(answer), text(JSONValue::parse(QByteArray(R"({"messages": [
        {"id": 1, "from": "+15550001", "date": "2023-03-08T20:26:40Z", "text": "Hi from one"},
        {"id": 2, "from": "me", "date": "2023-03-08T20:28:20Z", "text": "Reply"}
        ], "last_id": 2, "untrusted": true})"))))
        << "a date in seconds and one in nanoseconds read alike; no \"chat\" within one conversation";

    // "chat" takes the bare identifier as well as the full guid.
    const JSONValue byIdentifier = run(JobKind::messagesRead, { { u"chat"_s, u"Alice@Example.com"_s } });
    EXPECT_EQ(text(byIdentifier), text(JSONValue::parse(QByteArray(R"({"messages": [
        {"id": 3, "from": "Alice@Example.com", "date": "2023-03-08T20:30:00Z", "text": "Archived hello ✓"},
        {"id": 4, "from": "Alice@Example.com", "date": "2023-03-08T20:31:40Z", "text": "Loved “Archived hello ✓”", "reaction": true}
        ], "last_id": 4, "untrusted": true})"))))
        << "the archived body is read, the reaction marked, the system item left out";
}

TEST_F(MessagesExecutorTest, readsAcrossConversationsWithTheConversationOfEachAndItsAttachments)
{
    // Message 8 is missing because it is my own. Message 9 belongs to no conversation and is still
    // returned, with a null "chat", so that it isn't lost without notice; a nameless attachment
    // and a message without text likewise keep their keys with null.
    const JSONValue answer = run(JobKind::messagesRead, { { u"after"_s, 5 } });
    EXPECT_EQ(text(answer), text(JSONValue::parse(QByteArray(R"({"messages": [
        {"id": 6, "from": "a", "date": "2023-03-08T20:35:00Z", "text": "Group hello", "chat": "iMessage;+;chat777",
         "attachments": [{"id": "a1", "name": "photo.jpg", "mime_type": "image/jpeg", "bytes": 1234},
                         {"id": "a2", "name": null, "mime_type": "application/pdf", "bytes": 99}]},
        {"id": 7, "from": "b", "date": "2023-03-08T20:36:40Z", "text": null, "chat": "iMessage;+;chat777"},
        {"id": 9, "from": "+15550001", "date": "2023-03-08T20:40:00Z", "text": "Lost one", "chat": null}
        ], "last_id": 9, "untrusted": true})"))))
        << "after an id and across conversations only incoming messages come, in ascending order";
}

TEST_F(MessagesExecutorTest, readChoosesMessagesByAfterBeforeAndLimit)
{
    // "after" changes which end the limit counts from. Without it the newest messages are chosen
    // and then put in ascending order, so a limit of 2 gives 8 and 9. With it the oldest come
    // first, and across conversations only incoming ones: after 0 with a limit of 2 gives 1 and 3,
    // as 2 is mine. Naming a conversation brings my own messages back, hence 7 and 8.
    const struct {
        const char* name;
        JSONObject args;
        // "before" is compared with the stored date as a nanosecond count. Message 1 is stored in
        // seconds, a tiny number beside such a bound, so it passes even for the start of its own
        // day. The bound for 1800 is negative, as dates count from 2001, so there even message 1
        // drops out. In the last case 9 is dated exactly at the bound and falls out, while 2 and 8
        // are my own.
        std::vector<double> ids;
    } cases[] = {
        { "the newest of every kind and direction", {}, { 1, 2, 3, 4, 6, 7, 8, 9 } },
        { "the newest two, oldest first", { { u"limit"_s, 2 } }, { 8, 9 } },
        { "a limit of 0 gives one", { { u"limit"_s, 0 } }, { 9 } },
        { "after 0 gives the oldest first", { { u"after"_s, 0 }, { u"limit"_s, 2 } }, { 1, 3 } },
        { "after below 0 counts as 0", { { u"after"_s, -7 }, { u"limit"_s, 2 } }, { 1, 3 } },
        { "after within a conversation keeps my own", { { u"chat"_s, club }, { u"after"_s, 6 } }, { 7, 8 } },
        { "after the newest", { { u"after"_s, 9 } }, {} },
        { "before is strict", { { u"before"_s, u"2023-03-08T20:31:40Z"_s } }, { 1, 2, 3 } },
        { "a row dated in seconds always passes", { { u"before"_s, u"2023-03-08T20:28:00Z"_s } }, { 1 } },
        { "before with a fraction", { { u"before"_s, u"2023-03-08T20:30:00.001Z"_s } }, { 1, 2, 3 } },
        { "before a whole day", { { u"before"_s, u"2023-03-08"_s } }, { 1 } },
        { "before far back is read", { { u"before"_s, u"1800-01-01"_s } }, {} },
        { "an unreadable before counts as absent", { { u"before"_s, u"soon"_s } }, { 1, 2, 3, 4, 6, 7, 8, 9 } },
        { "before and after", { { u"after"_s, 1 }, { u"before"_s, u"2023-03-08T20:40:00Z"_s } }, { 3, 4, 6, 7 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(c.args), c.ids) << c.name;
}

TEST_F(MessagesExecutorTest, lastIdIsAfterWhenNothingMatchedAndNullWithoutIt)
{
    // No id is above 40, so the answer hands the caller's own position back and the next poll can
    // go on from it. Without "after" there is no position to keep, and last_id is null.
    const JSONValue after = run(JobKind::messagesRead, { { u"after"_s, 40 } });
    EXPECT_EQ(text(after), R"({"last_id":40,"messages":[],"untrusted":true})");
    // This conversation exists, or the read would be refused; it just has no messages to show.
    const JSONValue empty = run(JobKind::messagesRead, { { u"chat"_s, u"SMS;-;+15550004"_s } });
    EXPECT_EQ(text(empty), R"({"last_id":null,"messages":[],"untrusted":true})");
}

TEST_F(MessagesExecutorTest, aBeforeWithoutANanosecondCountIsRefused)
{
    // The bound has to fit a signed 64-bit count of nanoseconds from 2001, which reaches about 292
    // years either way: from late 1708 to early 2293. 1707 lies just outside, whereas 1800 in the
    // table above is still read.
    for (const char* date : { "1700-01-01", "2300-01-01", "1707-01-01T00:00:00Z" }) {
        const ExecutorError error = refusal([&] { run(JobKind::messagesRead, { { u"before"_s, date } }); });
        EXPECT_EQ(error, ExecutorError(MessagesExecutor::beforeOutOfRangeText, ErrorCode::invalidInput)) << date;
    }
    EXPECT_EQ(MessagesExecutor::beforeOutOfRangeText, u"\"before\" is too far in the past or the future."_s);
}

TEST_F(MessagesExecutorTest, anUnknownConversationIsRefusedBeforeAnythingIsRead)
{
    const QString lookup = u"No Messages conversation with that id. List them with messages_list_chats."_s;
    // An empty "chat" is refused like an unknown one. Treating it as absent would widen the read
    // from one conversation to all of them.
    for (const char* chat : { "iMessage;-;+19999999", "ICLOUD;-;+15550001", "" }) {
        const Job read = job(JobKind::messagesRead, { { u"chat"_s, chat } });
        EXPECT_EQ(refusal([&] { awaitTask(executor.precheck(read)); }), ExecutorError(lookup, ErrorCode::failed)) << chat;
        // run looks the conversation up again by itself, so it doesn't depend on precheck having
        // been called first.
        EXPECT_EQ(refusal([&] { awaitTask(executor.run(read)); }), ExecutorError(lookup, ErrorCode::failed)) << chat;
    }
    EXPECT_NO_THROW(awaitTask(executor.precheck(job(JobKind::messagesRead, { { u"chat"_s, club } }))));
    // Without a "chat" there is nothing to look up, so precheck lets the job through.
    EXPECT_NO_THROW(awaitTask(executor.precheck(job(JobKind::messagesRead))));
    EXPECT_NO_THROW(awaitTask(executor.precheck(job(JobKind::messagesChats))));
}

TEST_F(MessagesExecutorTest, aMessageWrittenDuringTheWaitEndsItAtTheNextRead)
{
    // No "chat" is given, so the first statements are all the same message query. The row is
    // written after the third answer has been fetched, which makes the fourth read the first that
    // can find it. The prefix has to follow the wording of that query: if it stops matching, no
    // row is written and the wait runs out empty.
    store->answered = [&](const QString& statement) {
        if (statement.startsWith(u"SELECT j.chat_id AS chat, m.ROWID AS id"_s) && store->statements.size() == 3) {
            ChatDatabase::run(database, u"INSERT INTO message (ROWID, text, handle_id, date) VALUES (10, 'New', 1, 700000900000000000);"
                                        "INSERT INTO chat_message_join VALUES (1, 10, 700000900000000000);"_s);
        }
    };
    const JSONValue answer = run(JobKind::messagesRead, { { u"after"_s, 9 }, { u"wait"_s, 25 } });
    EXPECT_EQ(text(answer), text(JSONValue::parse(QByteArray(R"({"messages": [
        {"id": 10, "from": "+15550001", "date": "2023-03-08T20:41:40Z", "text": "New", "chat": "iMessage;-;+15550001"}
        ], "last_id": 10, "untrusted": true})"))));
    // The query text is the same on each re-read, because neither "after" nor the limit moves
    // while nothing is found. Counting copies of the first statement therefore counts the reads
    // and leaves out the lookups that follow a hit.
    EXPECT_EQ(store->statements.count(store->statements.first()), 4) << "read, two empty re-reads, then the one that found it";
}

TEST_F(MessagesExecutorTest, aWaitWithNothingNewRereadsThenAnswersEmpty)
{
    const JSONValue answer = run(JobKind::messagesRead, { { u"chat"_s, one }, { u"after"_s, 2 }, { u"wait"_s, 1 } });
    EXPECT_EQ(text(answer), R"({"last_id":2,"messages":[],"untrusted":true})");
    // Counting by the "after" condition leaves out the lookup of the conversation, which is also
    // in the list.
    const qsizetype reads = std::count_if(store->statements.begin(), store->statements.end(),
        [](const QString& statement) { return statement.contains(u"m.ROWID > 2"_s); });
    EXPECT_GT(reads, 2) << "re-read every pause while the wait lasts";
}

TEST_F(MessagesExecutorTest, noWaitWithoutAPositiveWait)
{
    // Zero, a negative number and a number in text all mean no wait, so exactly one message query
    // runs.
    for (const JSONObject& args : { JSONObject { { u"after"_s, 9 }, { u"wait"_s, 0 } },
             JSONObject { { u"after"_s, 9 }, { u"wait"_s, -3 } }, JSONObject { { u"after"_s, 9 }, { u"wait"_s, u"5"_s } } }) {
        // The store keeps statements across jobs, so the list is emptied to count this job's reads
        // alone.
        store->statements.clear();
        run(JobKind::messagesRead, args);
        EXPECT_EQ(store->statements.filter(u"m.ROWID > 9"_s).size(), 1) << text(args);
    }
}

TEST_F(MessagesExecutorTest, stopAllDuringThePauseEndsTheWaitAtOnce)
{
    // A pause of 2.0 leaves ample room for the stop, which comes 50 ms after the answer and so
    // lands in the pause, not in a running query. It shares actions with the store, so stopAll
    // reaches the same runner.
    MessagesExecutor patient { store, actions, {}, home.path(), 2.0 };
    store->answered = [&](const QString&) { QTimer::singleShot(50, [&] { actions->runner().stopAll(); }); };
    const Job read = job(JobKind::messagesRead, { { u"after"_s, 9 }, { u"wait"_s, 25 } });
    EXPECT_EQ(refusal([&] { awaitTask(patient.run(read)); }), ExecutorError(u"Stopped on this Mac."_s, ErrorCode::cancelled));
    // One statement only: the stop ends the pause and no further read follows it.
    EXPECT_EQ(store->statements.size(), 1);

    // Left in place, the hook would schedule another stop for the next job. That job finds message
    // 9 at its first read, so its wait of 25 is never used.
    store->answered = nullptr;
    const JSONValue later = awaitTask(patient.run(job(JobKind::messagesRead, { { u"after"_s, 8 }, { u"wait"_s, 25 } })));
    EXPECT_EQ(text(*later.find(u"last_id"_s)), "9") << "a job after the stop is not stopped by it";
}

TEST_F(MessagesExecutorTest, fiveHundredConversationsWithLongArchivedBodiesListAHundred)
{
    // About 410 bytes a body, over 800 hexadecimal digits a row: the last-message answer alone passes
    // the runner's usual cap several times over.
    QString sql = u"DELETE FROM message; DELETE FROM chat_message_join; DELETE FROM chat;"_s;
    const QString body = ChatDatabase::archivedBody(QString(300, u'w'));
    for (int chat = 1; chat <= 500; ++chat) {
        // Each arg call fills every place of the lowest marker left: first the row number, then
        // the body, then the date. Dates rise by one second (1,000,000,000 ns) per chat, so chat
        // 500 is the newest and has to head the list.
        sql += u"INSERT INTO chat (ROWID, guid, style, chat_identifier) VALUES (%1, 'c%1', 45, 'c%1');"
               "INSERT INTO message (ROWID, attributedBody, handle_id, date) VALUES (%1, %2, 1, %3);"
               "INSERT INTO chat_message_join VALUES (%1, %1, %3);"_s.arg(chat)
                   .arg(body)
                   .arg(700000000000000000 + qint64(chat) * 1000000000);
    }
    ChatDatabase::run(database, sql);
    // Asks for all 500 to show that the limit is capped at 100.
    const JSONValue answer = run(JobKind::messagesChats, { { u"limit"_s, 500 } });
    const JSONArray& listed = *answer.find(u"chats"_s)->array();
    ASSERT_EQ(listed.size(), 100u);
    EXPECT_EQ(*listed.front().find(u"chat"_s), JSONValue(u"c500"_s));
    EXPECT_EQ(*(*listed.front().find(u"last_message"_s))[u"text"_s], JSONValue(QString(300, u'w')));
}

namespace {

// Answers the conversation statement with its own rows and every other statement with nothing,
// keeping each statement it was given.
class CannedStore : public ChatStore {
public:
    // The rows are handed out again on every conversation query, so one store can serve several
    // jobs in a test.
    explicit CannedStore(std::vector<JSONObject> chats) : chats(std::move(chats)) { }

    QCoro::Task<std::vector<JSONObject>> rows(QString statement) override
    {
        statements.push_back(statement);
        // A copy: GCC 12 moves a member named in co_return.
        if (statement == ChatStatements::conversations())
            co_return std::vector<JSONObject>(chats);
        co_return {};
    }

    std::vector<JSONObject> chats;
    QStringList statements;
};

// Builds a row as the conversation query returns it. Handles come as one string separated by
// U+001F, and name is a JSONValue so that it can be null. Style 45 isn't a group, and the row id
// is 7 for every row, a number the statement test at the end relies on.
JSONObject chatRow(const QString& guid, const QString& identifier, JSONValue name, const QString& handles)
{
    return { { u"rowid"_s, 7 }, { u"guid"_s, guid }, { u"identifier"_s, identifier }, { u"service"_s, u"iMessage"_s },
        { u"name"_s, name }, { u"style"_s, 45 }, { u"handles"_s, handles } };
}

struct DescribingTest : ::testing::Test {
    // One conversation has no name and falls back to its only handle; the other has a name and two
    // handles. Between them they cover both forms of label.
    std::shared_ptr<CannedStore> store = std::make_shared<CannedStore>(std::vector {
        chatRow(u"iMessage;-;+15550001"_s, u"+15550001"_s, jsonNull, u"+15550001"_s),
        chatRow(u"iMessage;+;chat9"_s, u"chat9"_s, u"Family"_s, u"mum\u001Fdad"_s),
    });
    // The home folder is made up, as these tests only check paths built from it. The pause plays
    // no part, because none of them asks for a wait.
    MessagesExecutor executor { store, std::make_shared<MacActions>(Programs()), {}, u"/home/someone"_s, 2.0 };
};

} // namespace

TEST(MessagesChatInfo, readsAConversationRow)
{
    // The handles begin and end with a separator and have two in a row. The empty pieces between
    // them must be dropped, leaving just a and b.
    const JSONObject full = chatRow(u"g1"_s, u"id1"_s, u"Name"_s, u"\u001Fa\u001F\u001Fb\u001F"_s);
    // Both helpers change a copy, so each case differs from the full row in a single column.
    const auto with = [&](const QString& key, JSONValue value) {
        JSONObject row = full;
        row[key] = std::move(value);
        return row;
    };
    const auto without = [&](const QString& key) {
        JSONObject row = full;
        row.erase(key);
        return row;
    };
    using Chat = MessagesExecutor::ChatInfo;
    // Only the row id, as a number, and the guid, as text, are required; a row without either
    // gives no chat. The other columns have fallbacks: a missing identifier becomes the guid, a
    // null name becomes nullopt, and missing handles become an empty list. Only the number 43
    // makes a group, not the text "43".
    const struct {
        const char* name;
        JSONObject row;
        std::optional<Chat> chat;
    } cases[] = {
        { "every column", full, Chat { 7, u"g1"_s, u"Name"_s, u"id1"_s, u"iMessage"_s, { u"a"_s, u"b"_s }, false } },
        { "style 43 is a group", with(u"style"_s, 43), Chat { 7, u"g1"_s, u"Name"_s, u"id1"_s, u"iMessage"_s, { u"a"_s, u"b"_s }, true } },
        { "style 43 in text is not", with(u"style"_s, u"43"_s), Chat { 7, u"g1"_s, u"Name"_s, u"id1"_s, u"iMessage"_s, { u"a"_s, u"b"_s }, false } },
        { "no identifier gives the guid", without(u"identifier"_s), Chat { 7, u"g1"_s, u"Name"_s, u"g1"_s, u"iMessage"_s, { u"a"_s, u"b"_s }, false } },
        { "null columns", with(u"name"_s, jsonNull), Chat { 7, u"g1"_s, std::nullopt, u"id1"_s, u"iMessage"_s, { u"a"_s, u"b"_s }, false } },
        { "no handles or service", without(u"handles"_s), Chat { 7, u"g1"_s, u"Name"_s, u"id1"_s, u"iMessage"_s, {}, false } },
        { "no row id", without(u"rowid"_s), std::nullopt },
        { "a row id in text", with(u"rowid"_s, u"7"_s), std::nullopt },
        { "a guid that is a number", with(u"guid"_s, 3), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Chat::fromRow(c.row), c.chat) << c.name;
}

TEST(MessagesChatInfo, labelsAConversationByNameThenPeopleThenIdentifier)
{
    // The identifier "chat42" is the same in every case, so seeing it in a label proves that both
    // the name and the people were passed over.
    const auto chat = [](std::optional<QString> name, QStringList handles) {
        return MessagesExecutor::ChatInfo { 1, u"guid"_s, std::move(name), u"chat42"_s, u"iMessage"_s, std::move(handles), false };
    };
    const QString long90 = QString(90, u'n');
    // An empty name counts as no name. At most five people are listed and the rest are counted:
    // seven handles give the first five and "and 2 more". The cut at 80 characters applies to the
    // name inside the quotation marks.
    const struct {
        const char* name;
        MessagesExecutor::ChatInfo chat;
        QString label;
    } cases[] = {
        { "a display name", chat(u"Family"_s, { u"a"_s }), u"“Family”"_s },
        { "a long name is cut at 80", chat(long90, {}), u"“"_s + QString(80, u'n') + u"”"_s },
        { "an empty name gives the people", chat(u""_s, { u"a"_s, u"b"_s }), u"a, b"_s },
        { "five people", chat(std::nullopt, { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s }), u"a, b, c, d, e"_s },
        { "seven people", chat(std::nullopt, { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s }), u"a, b, c, d, e and 2 more"_s },
        { "nobody", chat(std::nullopt, {}), u"chat42"_s },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.chat.label(), c.label) << c.name;
}

TEST(MessagesRecord, readsDatesTextAndSenderOfARow)
{
    // The archived body reaches the executor as hexadecimal text, so the sample is encoded the
    // same way.
    const QString hello = QString::fromLatin1(ChatDatabase::archive("hello").toHex().toUpper());
    // A stored date counts from the start of 2001 in UTC, in seconds up to 1e12 and in nanoseconds
    // above that. So 700000000 and 700000000000000000 are the same moment, the second being
    // divided by 1e9. Results outside the years 1 to 9999 become null, because the text form has
    // four digits for the year; -63113904001 is one second too early.
    const struct {
        const char* name;
        JSONObject row;
        // "from" is "me" when the row's "me" is the number 1, whatever sender is passed in;
        // otherwise it is the sender, or null without one.
        std::optional<QString> sender;
        // The body is read only when the text is empty or missing. A body that can't be read gives
        // null, but an empty text with no body at all stays an empty string.
        const char* record;
    } cases[] = {
        { "a date in seconds", { { u"id"_s, 5 }, { u"date"_s, 700000000 }, { u"text"_s, u"hi"_s } }, std::nullopt,
            R"({"date":"2023-03-08T20:26:40Z","from":null,"id":5,"text":"hi"})" },
        { "the same date in nanoseconds", { { u"id"_s, 5 }, { u"date"_s, 700000000000000000.0 }, { u"text"_s, u"hi"_s } }, std::nullopt,
            R"({"date":"2023-03-08T20:26:40Z","from":null,"id":5,"text":"hi"})" },
        // Exactly 1e12 is seconds, some 31 000 years on: no internet date-time writes that year.
        { "exactly 1e12 is seconds, past the year 9999", { { u"date"_s, 1e12 } }, std::nullopt,
            R"({"date":null,"from":null,"id":null,"text":null})" },
        { "the last second of 9999", { { u"date"_s, 252423993599.0 } }, std::nullopt,
            R"({"date":"9999-12-31T23:59:59Z","from":null,"id":null,"text":null})" },
        { "before the year 1", { { u"date"_s, -63113904001.0 } }, std::nullopt, R"({"date":null,"from":null,"id":null,"text":null})" },
        { "a date in text is none", { { u"date"_s, u"700000000"_s } }, std::nullopt, R"({"date":null,"from":null,"id":null,"text":null})" },
        { "a date beyond any clock", { { u"date"_s, 1e300 } }, std::nullopt, R"({"date":null,"from":null,"id":null,"text":null})" },
        { "me wins over the sender", { { u"me"_s, 1 } }, u"+1555"_s, R"({"date":null,"from":"me","id":null,"text":null})" },
        { "a sender", { { u"me"_s, 0 } }, u"+1555"_s, R"({"date":null,"from":"+1555","id":null,"text":null})" },
        { "me in text is no one", { { u"me"_s, u"1"_s } }, std::nullopt, R"({"date":null,"from":null,"id":null,"text":null})" },
        { "the archived body when the text is empty", { { u"text"_s, u""_s }, { u"body"_s, hello } }, std::nullopt,
            R"({"date":null,"from":null,"id":null,"text":"hello"})" },
        { "the text wins over the body", { { u"text"_s, u"plain"_s }, { u"body"_s, hello } }, std::nullopt,
            R"({"date":null,"from":null,"id":null,"text":"plain"})" },
        { "an unreadable body", { { u"text"_s, u""_s }, { u"body"_s, u"ZZ"_s } }, std::nullopt,
            R"({"date":null,"from":null,"id":null,"text":null})" },
        { "an empty text without a body", { { u"text"_s, u""_s } }, std::nullopt, R"({"date":null,"from":null,"id":null,"text":""})" },
        { "the id unchanged", { { u"id"_s, u"x"_s } }, std::nullopt, R"({"date":null,"from":null,"id":"x","text":null})" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(MessagesExecutor::messageRecord(c.row, c.sender)), c.record) << c.name;
}

TEST_F(DescribingTest, describesEveryKind)
{
    // The conversation is looked up so that the person sees its label instead of an id. An unknown
    // one is no error here: a read falls back to general words and a send is worded without a
    // name, while precheck is what refuses the job.
    const struct {
        const char* name;
        JobKind kind;
        JSONObject args;
        QString line;
    } cases[] = {
        { "chats", JobKind::messagesChats, {},
            u"Let your AI agent see your recent Messages conversations: who they're with and each one's last message, across all your conversations"_s },
        { "read everywhere", JobKind::messagesRead, {},
            u"Let your AI agent read new messages in all your conversations (always allowing this covers every conversation)"_s },
        { "read a conversation", JobKind::messagesRead, { { u"chat"_s, u"chat9"_s } },
            u"Let your AI agent read your Messages conversation with “Family”"_s },
        { "read an unknown conversation", JobKind::messagesRead, { { u"chat"_s, u"nobody"_s } },
            u"Let your AI agent read your Messages conversation with a conversation"_s },
        { "attachment", JobKind::messagesAttachment, { { u"id"_s, u"a1"_s } },
            u"Let your AI agent open an attachment someone sent you in Messages (always allowing this covers attachments in every conversation)"_s },
        { "send to a known conversation", JobKind::messagesSend, { { u"chat"_s, u"iMessage;-;+15550001"_s }, { u"text"_s, u"hi"_s } },
            MessageWords::send(Args(JSONObject { { u"text"_s, u"hi"_s } }), u"+15550001"_s) },
        { "send to an unknown conversation", JobKind::messagesSend, { { u"chat"_s, u"nobody"_s }, { u"text"_s, u"hi"_s } },
            MessageWords::send(Args(JSONObject { { u"text"_s, u"hi"_s } })) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(awaitTask(executor.describe(job(c.kind, c.args))), c.line) << c.name;
}

TEST_F(DescribingTest, remembersReadsByConversationAndOnlyPlainSends)
{
    // The key for a conversation uses the "chat" argument exactly as given, with its spaces and
    // case, so another spelling of the same conversation is a different key. A send has a key only
    // when it carries nothing but text to a "chat". A link, a file, a photo or a "to" gives
    // nullopt, so a remembered permission can't cover them.
    const struct {
        const char* name;
        JobKind kind;
        JSONObject args;
        std::optional<QString> key;
    } cases[] = {
        { "chats", JobKind::messagesChats, { { u"query"_s, u"x"_s } }, u"list"_s },
        { "read everywhere", JobKind::messagesRead, { { u"after"_s, 3 } }, u"inbox"_s },
        { "read a conversation as given", JobKind::messagesRead, { { u"chat"_s, u" Chat9"_s } }, u"chat: Chat9"_s },
        { "attachment", JobKind::messagesAttachment, { { u"id"_s, u"a1"_s } }, u"attachments"_s },
        { "a plain text to a conversation", JobKind::messagesSend, { { u"chat"_s, u"chat9"_s }, { u"text"_s, u"hi"_s } }, u"chat:chat9"_s },
        { "with a link", JobKind::messagesSend, { { u"chat"_s, u"chat9"_s }, { u"link"_s, u"https://x"_s } }, std::nullopt },
        { "with a file", JobKind::messagesSend, { { u"chat"_s, u"chat9"_s }, { u"path"_s, u"/tmp/x"_s } }, std::nullopt },
        { "with a photo", JobKind::messagesSend, { { u"chat"_s, u"chat9"_s }, { u"photo"_s, u"p"_s } }, std::nullopt },
        { "with a to", JobKind::messagesSend, { { u"chat"_s, u"chat9"_s }, { u"to"_s, u"+1555"_s } }, std::nullopt },
        { "to a new recipient", JobKind::messagesSend, { { u"to"_s, u"+1555"_s }, { u"text"_s, u"hi"_s } }, std::nullopt },
        { "another kind", JobKind::driveList, {}, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(awaitTask(executor.alwaysAllowKey(job(c.kind, c.args))), c.key) << c.name;
}

TEST_F(DescribingTest, showsWhatASendCarriesForApproval)
{
    // A known conversation decides the "To" line, even when a "to" is given as well. Otherwise the
    // "to" is shown unchanged with its service, iMessage by default, and marked as a new
    // conversation. With neither there is no "To" line. The text appears in full with its line
    // breaks, since this is what the person approves.
    const struct {
        const char* name;
        JobKind kind;
        JSONObject args;
        QString detail;
    } cases[] = {
        { "a known conversation with its people", JobKind::messagesSend,
            { { u"chat"_s, u"chat9"_s }, { u"to"_s, u"+1 555"_s }, { u"text"_s, u"Hi\nthere"_s } },
            u"To: “Family” (mum, dad)\n\nText:\nHi\nthere"_s },
        { "a new conversation unchanged", JobKind::messagesSend,
            { { u"to"_s, u"+1 555 0100"_s }, { u"service"_s, u"sms"_s }, { u"link"_s, u"https://x.example"_s } },
            u"To: +1 555 0100 by sms (a new conversation)\n\nLink: https://x.example"_s },
        { "an unknown conversation falls back to the to", JobKind::messagesSend,
            { { u"chat"_s, u"nobody"_s }, { u"to"_s, u"a@b.example"_s }, { u"file"_s, u"Docs/plan.pdf"_s } },
            u"To: a@b.example by iMessage (a new conversation)\n\nAttachment: the iCloud Drive file “Docs/plan.pdf”"_s },
        { "nobody to name", JobKind::messagesSend, { { u"chat"_s, u"nobody"_s }, { u"text"_s, u""_s } }, u"Text:\n"_s },
        { "another kind", JobKind::messagesRead, { { u"chat"_s, u"chat9"_s } }, QString() },
    };
    for (const auto& c : cases) {
        // The extra parentheses are needed because the macro would split its arguments at the
        // commas inside the braces.
        EXPECT_EQ(awaitTask(executor.approvalDetail(job(c.kind, c.args))), (ApprovalDetail { c.detail, std::nullopt, {} }))
            << c.name;
    }
}

TEST_F(DescribingTest, checksASendBeforeApproval)
{
    // The order of the checks shows in the cases that break two rules. More than one file is
    // refused before the conversation is looked up, and an unknown "chat" is refused even beside a
    // good "to": unlike the approval text, a send must not fall back to another recipient. Values
    // that aren't text count as absent, so a "to" of 5 is no recipient and a "path" of 3 is no
    // second file.
    const struct {
        const char* name;
        JSONObject args;
        // Length is measured in UTF-8 bytes. An é takes two, so longestPart / 2 + 1 of them go
        // over the limit with only about half as many characters.
        std::optional<QString> refusal;
    } cases[] = {
        { "no recipient", { { u"text"_s, u"hi"_s } }, u"Give a “chat” or a “to”."_s },
        { "a recipient that is not text", { { u"to"_s, 5 }, { u"text"_s, u"hi"_s } }, u"Give a “chat” or a “to”."_s },
        { "nothing to send", { { u"to"_s, u"+1555"_s } }, u"There is nothing to send."_s },
        { "an unknown conversation although the to is good", { { u"chat"_s, u"nobody"_s }, { u"to"_s, u"+1555"_s }, { u"text"_s, u"hi"_s } },
            MessagesExecutor::noSuchChatText },
        { "an empty text and link send nothing", { { u"to"_s, u"+1555"_s }, { u"text"_s, u""_s }, { u"link"_s, u""_s } },
            u"There is nothing to send."_s },
        { "an empty text beside a link", { { u"to"_s, u""_s }, { u"text"_s, u""_s }, { u"link"_s, u"https://x"_s } }, std::nullopt },
        { "a file alone", { { u"chat"_s, u"chat9"_s }, { u"photo"_s, u"p1"_s } }, std::nullopt },
        // The wording names the photo first while the sources would send the path: a job names one file.
        { "a file and a path", { { u"to"_s, u"+1555"_s }, { u"file"_s, u"a.txt"_s }, { u"path"_s, u"/x"_s } },
            u"Give only one of “file”, “photo” or “path”."_s },
        { "a photo and a path, before the conversation lookup",
            { { u"chat"_s, u"nobody"_s }, { u"photo"_s, u"p1"_s }, { u"path"_s, u"/x"_s } }, u"Give only one of “file”, “photo” or “path”."_s },
        { "an empty text beside two files", { { u"to"_s, u"+1555"_s }, { u"text"_s, u""_s }, { u"file"_s, u"a"_s }, { u"photo"_s, u"p"_s } },
            u"Give only one of “file”, “photo” or “path”."_s },
        { "a second file that is no text does not count", { { u"to"_s, u"+1555"_s }, { u"file"_s, u"a"_s }, { u"path"_s, 3 } },
            std::nullopt },
        // Each reaches the script as one argument, which the system takes up to 128 KiB with its end mark.
        { "a text as long as one argument takes", { { u"to"_s, u"+1555"_s }, { u"text"_s, QString(MessagesExecutor::longestPart, u'x') } },
            std::nullopt },
        { "a text a byte longer", { { u"to"_s, u"+1555"_s }, { u"text"_s, QString(MessagesExecutor::longestPart + 1, u'x') } },
            u"The “text” is longer than the 128 KB Messages can be handed in one send. Send it in parts."_s },
        { "a link counted in bytes, not characters",
            { { u"to"_s, u"+1555"_s }, { u"link"_s, QString(MessagesExecutor::longestPart / 2 + 1, u'é') } },
            u"The “link” is longer than the 128 KB Messages can be handed in one send. Send it in parts."_s },
    };
    for (const auto& c : cases) {
        // Stays empty when precheck throws nothing, so one comparison covers both accepted and
        // refused sends.
        std::optional<QString> refused;
        try {
            awaitTask(executor.precheck(job(JobKind::messagesSend, c.args)));
        } catch (const ExecutorError& error) {
            EXPECT_EQ(error.code(), ErrorCode::failed) << c.name;
            refused = error.message();
        }
        EXPECT_EQ(refused, c.refusal) << c.name;
    }
}

TEST_F(DescribingTest, answersItsKindsAndRefusesToRunOthers)
{
    // The comparison includes the order of the kinds.
    EXPECT_EQ(executor.kinds(), (std::vector { JobKind::messagesChats, JobKind::messagesRead, JobKind::messagesSend, JobKind::messagesAttachment }));
    EXPECT_EQ(executor.capabilities(), QStringList { u"messages"_s });
    // The folder lies under the home path given to the constructor.
    EXPECT_EQ(executor.outbox(), u"/home/someone/Pictures/.Tandrel outgoing"_s);
    // The arguments would suit any Messages job, so the refusal can only come from the kind.
    for (const JobKind& kind : { JobKind::driveList, JobKind::airdropSend }) {
        try {
            awaitTask(executor.run(job(kind, { { u"chat"_s, u"chat9"_s }, { u"text"_s, u"hi"_s }, { u"id"_s, u"a1"_s } })));
            ADD_FAILURE() << kind.rawValue.toStdString() << " ran";
        } catch (const ExecutorError& error) {
            EXPECT_EQ(error, ExecutorError(u"Not a Messages job."_s, ErrorCode::failed)) << kind.rawValue.toStdString();
        }
        EXPECT_FALSE(awaitTask(executor.mustConfirm(job(kind))));
    }
}

TEST(MessagesStatements, noJobTextReachesAStatement)
{
    // Each value tries to close a quotation and add SQL of its own.
    const QStringList hostile { u"x'); DROP TABLE message; --"_s, u"\" OR 1=1 --"_s, u"a';SELECT * FROM chat;"_s };
    for (const QString& value : hostile) {
        // The conversation exists, so the read goes on to build its statements.
        auto store = std::make_shared<CannedStore>(std::vector { chatRow(value, value, value, value) });
        // The hostile value fills every text column of the conversation row, so it still comes
        // from the database side when the job is clean of it. The conversation is matched in code
        // against rows already read, and only its numeric row id goes into later statements.
        MessagesExecutor executor { store, std::make_shared<MacActions>(Programs()), {}, u"/home/someone"_s, 0.01 };
        awaitTask(executor.run(job(JobKind::messagesChats, { { u"query"_s, value }, { u"limit"_s, 5 } })));
        awaitTask(executor.run(job(JobKind::messagesRead,
            { { u"chat"_s, value }, { u"after"_s, 3 }, { u"before"_s, u"2024-01-01"_s }, { u"limit"_s, 9 }, { u"wait"_s, 0 } })));
        // Text where a number or a date belongs has to be ignored, not copied into the query.
        awaitTask(executor.run(job(JobKind::messagesRead, { { u"after"_s, value }, { u"before"_s, value }, { u"limit"_s, value } })));
        awaitTask(executor.describe(job(JobKind::messagesSend, { { u"chat"_s, value }, { u"text"_s, value } })));
        // Makes sure the loop below has statements to look at; over an empty list it would pass
        // without proving anything.
        ASSERT_GE(store->statements.size(), 6);
        for (const QString& statement : store->statements) {
            // No single quote or semicolon is allowed at all, not even in a fixed part of a
            // statement. A new statement with a quoted constant would fail here and has to be
            // written without one.
            EXPECT_FALSE(statement.contains(u"DROP"_s) || statement.contains(u"1=1"_s) || statement.contains(u'\'')
                || statement.contains(u';'))
                << statement.toStdString();
        }
        // The expected statement holds 7, the row id from chatRow, then "after" 3, the date and
        // the limit 9. 2024-01-01 is 8400 days after the start of 2001, and 8400 * 86400 seconds
        // is 725760000, or 725760000000000000 ns.
        EXPECT_TRUE(store->statements.contains(ChatStatements::messages({ 7, 3, 725760000000000000, 9 })))
            << "the conversation's row id, after, before and the limit are the only values";
    }
}
