#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/JobKind.h"
#include "DeviceBridge/Model/JobResult.h"
#include "HeadlessHarness.h"
#include "support/ChatDatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The device program with a Messages history under its home, paired and linked to the service.
class MessagesEndToEndTest : public HeadlessHarness {
protected:
    MessagesEndToEndTest()
        : database(home.filePath("Library/Messages/chat.db"))
    {
        QDir().mkpath(home.filePath("Library/Messages"));
        ChatDatabase::create(database);
        serveDevice();
    }

    void startLinked(QStringList arguments) { start(QStringList { "--pair", "ABCD-2345", "--name", "Studio" } + arguments); }

    // Sends a job the service marks to run unasked and gives what the device answered.
    std::string ask(JobLink& link, const JobKind& kind, JSONObject args)
    {
        return outcome(link.ask(QStringLiteral("job-%1").arg(++jobs), kind.rawValue, std::move(args), true));
    }

    static std::string success(const char* result) { return HeadlessHarness::success(*JSONValue::parse(QByteArray(result)).object()); }

    // The "chat" of each conversation a listing gave, or the whole answer when it gave none.
    std::string listed(JobLink& link, JSONObject args)
    {
        const auto answer = link.ask(QStringLiteral("job-%1").arg(++jobs), JobKind::messagesChats.rawValue, std::move(args), true);
        const auto result = answer ? (*answer)["result"] : std::nullopt;
        const auto chats = result ? (*result)["chats"] : std::nullopt;
        if (!chats || !chats->array())
            return outcome(answer);
        std::string names;
        for (const JSONValue& chat : *chats->array())
            names += (names.empty() ? "" : " ") + chat.find("chat")->string()->toStdString();
        return names;
    }

    // The ids of the messages a read gave, or the whole answer when it gave none.
    std::string read(JobLink& link, JSONObject args)
    {
        const auto answer = link.ask(QStringLiteral("job-%1").arg(++jobs), JobKind::messagesRead.rawValue, std::move(args), true);
        const auto result = answer ? (*answer)["result"] : std::nullopt;
        const auto messages = result ? (*result)["messages"] : std::nullopt;
        if (!messages || !messages->array())
            return outcome(answer);
        std::string ids;
        for (const JSONValue& message : *messages->array())
            ids += (ids.empty() ? "" : " ") + JSCompatibleJSON::utf8(*message.find("id")).toStdString();
        return ids;
    }

    QString database;
    int jobs = 0;
};

const std::vector<std::pair<JobKind, JSONObject>> everyKind {
    { JobKind::messagesChats, {} },
    { JobKind::messagesRead, { { "chat", "iMessage;+;chat777" } } },
    { JobKind::messagesSend, { { "chat", "iMessage;+;chat777" }, { "text", "hello" } } },
    { JobKind::messagesAttachment, { { "id", "a1" } } },
};

} // namespace

TEST_F(MessagesEndToEndTest, WithMessagesOffEveryMessagesJobIsRefusedBeforeItRuns)
{
    JobLink link(service);
    startLinked({});
    ASSERT_TRUE(link.hello()) << errors.constData();
    EXPECT_FALSE(link.capabilities().contains("messages")) << link.capabilities().join(' ').toStdString();
    const std::string off
        = failure("Messages is turned off in the Tandrel app on this device. Only the user can turn it on there.", "blocked");
    for (const auto& [kind, args] : everyKind) {
        for (const bool autonomous : { true, false }) {
            const QString id = kind.rawValue + (autonomous ? "-unasked" : "-plain");
            EXPECT_EQ(outcome(link.ask(id, kind.rawValue, args, autonomous)), off) << id.toStdString() << "\n" << errors.constData();
        }
    }
}

TEST_F(MessagesEndToEndTest, ListsConversationsTheServiceAsksForUnasked)
{
    JobLink link(service);
    startLinked({ "--on", "messages" });
    ASSERT_TRUE(link.hello()) << errors.constData();
    EXPECT_TRUE(link.capabilities().contains("messages")) << link.capabilities().join(' ').toStdString();

    // Sent plainly, a listing needs the person's approval, and this device has no screen to ask on.
    EXPECT_EQ(outcome(link.ask("plain", JobKind::messagesChats.rawValue, {}, false)),
        failure(JobResult::noApprovalScreenText, "unsupported"));

    EXPECT_EQ(ask(link, JobKind::messagesChats, {}), success(ChatDatabase::sampleChats)) << errors.constData();

    const std::string all = "iMessage;+;chat777 iMessage;-;Alice@Example.com iMessage;-;+15550001";
    const struct {
        const char* name;
        JSONObject args;
        std::string chats;
    } cases[] = {
        { "a limit of 0 gives one", { { "limit", 0 } }, "iMessage;+;chat777" },
        { "a limit of 500 gives all there are", { { "limit", 500 } }, all },
        { "unread only", { { "unread_only", true } }, "iMessage;+;chat777 iMessage;-;Alice@Example.com" },
        { "the name in any case", { { "query", "book CLUB" } }, "iMessage;+;chat777" },
        { "a handle in any case", { { "query", "ALICE@example" } }, "iMessage;-;Alice@Example.com" },
        { "the identifier", { { "query", "5550001" } }, "iMessage;-;+15550001" },
        { "an empty query keeps none", { { "query", "" } }, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(link, c.args), c.chats) << c.name << "\n" << errors.constData();
}

TEST_F(MessagesEndToEndTest, ReadsMessagesTheServiceAsksForUnasked)
{
    JobLink link(service);
    startLinked({ "--on", "messages" });
    ASSERT_TRUE(link.hello()) << errors.constData();

    EXPECT_EQ(ask(link, JobKind::messagesRead, { { "chat", "iMessage;-;Alice@Example.com" } }), success(R"({"messages": [
        {"id": 3, "from": "Alice@Example.com", "date": "2023-03-08T20:30:00Z", "text": "Archived hello ✓"},
        {"id": 4, "from": "Alice@Example.com", "date": "2023-03-08T20:31:40Z", "text": "Loved “Archived hello ✓”", "reaction": true}
        ], "last_id": 4, "untrusted": true})")) << errors.constData();

    EXPECT_EQ(ask(link, JobKind::messagesRead, { { "after", 5 } }), success(R"({"messages": [
        {"id": 6, "from": "a", "date": "2023-03-08T20:35:00Z", "text": "Group hello", "chat": "iMessage;+;chat777",
         "attachments": [{"id": "a1", "name": "photo.jpg", "mime_type": "image/jpeg", "bytes": 1234},
                         {"id": "a2", "name": null, "mime_type": "application/pdf", "bytes": 99}]},
        {"id": 7, "from": "b", "date": "2023-03-08T20:36:40Z", "text": null, "chat": "iMessage;+;chat777"},
        {"id": 9, "from": "+15550001", "date": "2023-03-08T20:40:00Z", "text": "Lost one", "chat": null}
        ], "last_id": 9, "untrusted": true})")) << errors.constData();

    EXPECT_EQ(ask(link, JobKind::messagesRead, { { "chat", "+15550001" } }), success(R"({"messages": [
        {"id": 1, "from": "+15550001", "date": "2023-03-08T20:26:40Z", "text": "Hi from one"},
        {"id": 2, "from": "me", "date": "2023-03-08T20:28:20Z", "text": "Reply"}
        ], "last_id": 2, "untrusted": true})")) << "dates in seconds and in nanoseconds alike";

    EXPECT_EQ(ask(link, JobKind::messagesRead, { { "after", 9 } }), success(R"({"messages": [], "last_id": 9, "untrusted": true})"));

    const std::string tooFar = failure("\"before\" is too far in the past or the future.", "invalid_input");
    const struct {
        const char* name;
        JSONObject args;
        std::string ids;
    } cases[] = {
        { "newest first, then turned oldest first", { { "limit", 3 } }, "7 8 9" },
        { "before is strict on dates in nanoseconds", { { "before", "2023-03-08T20:31:40Z" } }, "1 2 3" },
        { "a date in seconds always passes before", { { "before", "2023-03-08T20:28:00Z" } }, "1" },
        { "before 1800 is read", { { "before", "1800-01-01" } }, "" },
        { "before 1700 is too far", { { "before", "1700-01-01" } }, tooFar },
        { "before 2300 is too far", { { "before", "2300-01-01" } }, tooFar },
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(link, c.args), c.ids) << c.name << "\n" << errors.constData();

    EXPECT_EQ(ask(link, JobKind::messagesRead, { { "chat", "iMessage;-;+19990000" } }),
        failure("No Messages conversation with that id. List them with messages_list_chats.", "failed"))
        << "the precheck's own text and code";
}

TEST_F(MessagesEndToEndTest, SaysWhenTheHistoryCannotBeRead)
{
    JobLink link(service);
    startLinked({ "--on", "messages" });
    ASSERT_TRUE(link.hello()) << errors.constData();

    ASSERT_TRUE(QFile::remove(database));
    EXPECT_EQ(ask(link, JobKind::messagesChats, {}),
        failure("Tandrel can't open the Messages history on this Mac yet. The user can allow it in System Settings, "
                "Privacy & Security, Full Disk Access (turn on Tandrel), then try again.",
            "failed"))
        << errors.constData();

    ChatDatabase::run(database, "CREATE TABLE unrelated (x INTEGER);");
    EXPECT_EQ(ask(link, JobKind::messagesRead, {}), failure("Messages' history could not be read on this Mac.", "failed"))
        << errors.constData();
}
