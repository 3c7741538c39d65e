#include "MacBridge/Messages/MessagesExecutor.h"

#include "DeviceBridge/Async/Sleep.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Model/WholeNumber.h"
#include "DeviceBridge/Wording/MessageWords.h"
#include "DeviceBridge/Wording/ServiceText.h"
#include "MacBridge/Messages/ChatStatements.h"
#include "MacBridge/Messages/TypedStream.h"
#include "MacKit/Actions/MacActions.h"

#include <QDir>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

const QString MessagesExecutor::capability = u"messages"_s;
const QString MessagesExecutor::notAMessagesJobText = u"Not a Messages job."_s;
const QString MessagesExecutor::noSuchChatText = u"No Messages conversation with that id. List them with messages_list_chats."_s;
const QString MessagesExecutor::stoppedText = u"Stopped on this Mac."_s;
const QString MessagesExecutor::beforeOutOfRangeText = u"\"before\" is too far in the past or the future."_s;
const QString MessagesExecutor::defaultOutbox = u"Pictures/.Tandrel outgoing"_s;

namespace {

constexpr int groupStyle = 43;
constexpr qsizetype nameLimit = 80;
constexpr qsizetype labelledHandles = 5;
// Dates above this count nanoseconds; the others seconds.
constexpr double nanosecondDates = 1e12;
constexpr qint64 chatsLimit = 30, chatsMost = 100;
constexpr qint64 readLimit = 50, readMost = 200;
constexpr qint64 longestWait = 25; // seconds

const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

const JSONValue* value(const JSONObject& row, const QString& key)
{
    const auto found = row.find(key);
    return found == row.end() ? nullptr : &found->second;
}

// A numeric column read as the whole number SQLite stored.
std::optional<qint64> whole(const JSONObject& row, const QString& key)
{
    const JSONValue* found = value(row, key);
    const std::optional<double> number = found ? found->doubleValue() : std::nullopt;
    return number ? WholeNumber::exact(*number) : std::nullopt;
}

const QString* text(const JSONObject& row, const QString& key)
{
    const JSONValue* found = value(row, key);
    return found ? found->string() : nullptr;
}

bool isNumber(const JSONObject& row, const QString& key, double expected)
{
    const JSONValue* found = value(row, key);
    return found && found->doubleValue() == expected;
}

JSONValue messageDate(const JSONObject& row)
{
    const JSONValue* found = value(row, u"date"_s);
    const std::optional<double> stored = found ? found->doubleValue() : std::nullopt;
    if (!stored)
        return jsonNull;
    const double seconds = *stored > nanosecondDates ? *stored / 1e9 : *stored;
    const std::optional<qint64> milliseconds = WholeNumber::truncated(seconds * 1000);
    if (!milliseconds)
        return jsonNull;
    // A date the internet form can't write, outside the years 1 to 9999, is no date.
    const QDateTime date = referenceDate().addMSecs(*milliseconds);
    if (date.date().year() < 1 || date.date().year() > 9999)
        return jsonNull;
    return Args::iso(date);
}

JSONValue messageText(const JSONObject& row)
{
    const QString* plain = text(row, u"text"_s);
    if (plain && !plain->isEmpty())
        return *plain;
    if (const QString* body = text(row, u"body"_s)) {
        if (const std::optional<QString> archived = TypedStream::textFromHex(*body))
            return *archived;
        return jsonNull;
    }
    return plain ? JSONValue(QString()) : JSONValue(jsonNull);
}

qint64 clamped(const Args& args, const QString& key, qint64 absent, qint64 most)
{
    return std::clamp(args.integer(key).value_or(absent), qint64(1), most);
}

// The message dates count nanoseconds from 2001 in 64 bits; a date beyond about 292 years from it
// has no such count, and clamping it would quietly change the question.
std::optional<qint64> nanosecondsBefore(const Args& args)
{
    const std::optional<QDateTime> before = args.date(u"before"_s);
    if (!before)
        return std::nullopt;
    qint64 nanoseconds = 0;
    if (__builtin_mul_overflow(referenceDate().msecsTo(*before), qint64(1'000'000), &nanoseconds))
        throw ExecutorError(MessagesExecutor::beforeOutOfRangeText, ErrorCode::invalidInput);
    return nanoseconds;
}

} // namespace

std::optional<MessagesExecutor::ChatInfo> MessagesExecutor::ChatInfo::fromRow(const JSONObject& row)
{
    const std::optional<qint64> rowid = whole(row, u"rowid"_s);
    const QString* guid = text(row, u"guid"_s);
    if (!rowid || !guid)
        return std::nullopt;
    ChatInfo chat;
    chat.rowid = *rowid;
    chat.guid = *guid;
    if (const QString* name = text(row, u"name"_s))
        chat.name = *name;
    const QString* identifier = text(row, u"identifier"_s);
    chat.identifier = identifier ? *identifier : *guid;
    if (const QString* service = text(row, u"service"_s))
        chat.service = *service;
    if (const QString* handles = text(row, u"handles"_s))
        chat.handles = handles->split(QChar(0x1F), Qt::SkipEmptyParts);
    const JSONValue* style = value(row, u"style"_s);
    chat.isGroup = style && style->doubleValue() == groupStyle;
    return chat;
}

QString MessagesExecutor::ChatInfo::label() const
{
    if (name && !name->isEmpty())
        return u"“"_s + PerceivedText::prefix(*name, nameLimit) + u"”"_s;
    if (handles.isEmpty())
        return identifier;
    QString label = handles.mid(0, labelledHandles).join(u", "_s);
    if (handles.size() > labelledHandles)
        label += u" and "_s + QString::number(handles.size() - labelledHandles) + u" more"_s;
    return label;
}

MessagesExecutor::MessagesExecutor(std::shared_ptr<ChatStore> store, std::shared_ptr<const MacActions> actions,
    AttachmentSources sources, QString home, double pollInterval, std::optional<QString> outbox, Sending sending)
    : m_store(std::move(store))
    , m_actions(std::move(actions))
    , m_sources(std::move(sources))
    , m_home(std::move(home))
    , m_pollInterval(pollInterval)
    , m_outbox(outbox ? *outbox : QDir(m_home).filePath(defaultOutbox))
    , m_sending(std::move(sending))
{
}

std::vector<JobKind> MessagesExecutor::kinds() const
{
    return { JobKind::messagesChats, JobKind::messagesRead, JobKind::messagesSend, JobKind::messagesAttachment };
}

QStringList MessagesExecutor::capabilities() const
{
    return { capability };
}

QCoro::Task<JSONValue> MessagesExecutor::run(const Job& job)
{
    const Args args(job);
    // A named task, not a temporary of the co_await: GCC 12 destroys those twice when the task throws.
    QCoro::Task<JSONValue> work;
    if (job.kind == JobKind::messagesChats)
        work = listChats(args);
    else if (job.kind == JobKind::messagesRead)
        work = readMessages(args);
    else if (job.kind == JobKind::messagesSend)
        work = sendMessage(args);
    else if (job.kind == JobKind::messagesAttachment)
        work = readAttachment(args);
    else
        throw ExecutorError(notAMessagesJobText, ErrorCode::failed);
    co_return co_await std::move(work);
}

QCoro::Task<void> MessagesExecutor::precheck(const Job& job)
{
    const Args args(job);
    const std::optional<QString> chat = args.string(u"chat"_s);
    if (job.kind == JobKind::messagesSend) {
        if (!chat && !args.string(u"to"_s))
            throw ExecutorError(u"Give a “chat” or a “to”."_s, ErrorCode::failed);
        // An empty text or link sends nothing, so it counts as absent.
        const auto carries = [&](const QString& key) { return !args.string(key).value_or(QString()).isEmpty(); };
        if (!carries(u"text"_s) && !carries(u"link"_s) && !MessageWords::attachment(args))
            throw ExecutorError(u"There is nothing to send."_s, ErrorCode::failed);
        AttachmentSources::refuseSeveralFiles(args);
        refuseLongParts(args);
    } else if (job.kind != JobKind::messagesRead) {
        co_return;
    }
    if (chat)
        co_await findChat(*chat);
}

void MessagesExecutor::refuseLongParts(const Args& args)
{
    for (const QString& key : { u"text"_s, u"link"_s }) {
        if (args.string(key).value_or(QString()).toUtf8().size() > longestPart) {
            throw ExecutorError(u"The “"_s + key + u"” is longer than the 128 KB Messages can be handed in one send. Send it in parts."_s,
                ErrorCode::failed);
        }
    }
}

QCoro::Task<QString> MessagesExecutor::describe(const Job& job)
{
    const Args args(job);
    if (job.kind == JobKind::messagesChats) {
        co_return u"Let your AI agent see your recent Messages conversations: who they're with and each one's last "
                  "message, across all your conversations"_s;
    }
    if (job.kind == JobKind::messagesRead) {
        if (!args.string(u"chat"_s)) {
            co_return u"Let your AI agent read new messages in all your conversations (always allowing this covers "
                      "every conversation)"_s;
        }
        const std::optional<ChatInfo> chat = co_await chatNamedBy(args);
        co_return u"Let your AI agent read your Messages conversation with "_s
            + (chat ? chat->label() : u"a conversation"_s);
    }
    if (job.kind == JobKind::messagesAttachment) {
        co_return u"Let your AI agent open an attachment someone sent you in Messages (always allowing this covers "
                  "attachments in every conversation)"_s;
    }
    if (job.kind == JobKind::messagesSend) {
        const std::optional<ChatInfo> chat = co_await chatNamedBy(args);
        co_return MessageWords::send(args, chat ? std::optional(chat->label()) : std::nullopt);
    }
    co_return ServiceText::describe(job);
}

QCoro::Task<std::optional<QString>> MessagesExecutor::alwaysAllowKey(const Job& job)
{
    const Args args(job);
    const std::optional<QString> chat = args.string(u"chat"_s);
    if (job.kind == JobKind::messagesChats)
        co_return u"list"_s;
    if (job.kind == JobKind::messagesRead)
        co_return chat ? u"chat:"_s + *chat : u"inbox"_s;
    if (job.kind == JobKind::messagesAttachment)
        co_return u"attachments"_s;
    // Only a plain text to a known conversation may be remembered: a new recipient, a link or a file
    // is asked about every time.
    if (job.kind == JobKind::messagesSend && chat && !args.string(u"to"_s) && !args.string(u"link"_s)
        && !MessageWords::attachment(args))
        co_return u"chat:"_s + *chat;
    co_return std::nullopt;
}

QCoro::Task<ApprovalDetail> MessagesExecutor::approvalDetail(const Job& job)
{
    if (job.kind != JobKind::messagesSend)
        co_return ApprovalDetail {};
    const Args args(job);
    QStringList lines;
    if (const std::optional<ChatInfo> chat = co_await chatNamedBy(args)) {
        QString line = u"To: "_s + chat->label();
        if (!chat->handles.isEmpty())
            line += u" ("_s + chat->handles.join(u", "_s) + u')';
        lines << line;
    } else if (const std::optional<QString> to = args.string(u"to"_s)) {
        lines << u"To: "_s + *to + u" by "_s + args.string(u"service"_s).value_or(u"iMessage"_s)
                + u" (a new conversation)"_s;
    }
    if (const std::optional<QString> text = args.string(u"text"_s))
        lines << u"Text:\n"_s + *text;
    if (const std::optional<QString> link = args.string(u"link"_s))
        lines << u"Link: "_s + *link;
    if (const std::optional<QString> attachment = MessageWords::attachment(args))
        lines << u"Attachment: "_s + *attachment;
    co_return ApprovalDetail { lines.join(u"\n\n"_s), std::nullopt, {} };
}

QCoro::Task<std::vector<MessagesExecutor::ChatInfo>> MessagesExecutor::allChats() const
{
    const std::vector<JSONObject> rows = co_await m_store->rows(ChatStatements::conversations());
    std::vector<ChatInfo> chats;
    chats.reserve(rows.size());
    for (const JSONObject& row : rows) {
        if (std::optional<ChatInfo> chat = ChatInfo::fromRow(row))
            chats.push_back(std::move(*chat));
    }
    co_return chats;
}

QCoro::Task<MessagesExecutor::ChatInfo> MessagesExecutor::findChat(QString id) const
{
    // Only the conversation that matches is built: the others are looked at, not copied.
    const std::vector<JSONObject> rows = co_await m_store->rows(ChatStatements::conversations());
    for (const JSONObject& row : rows) {
        const QString* guid = text(row, u"guid"_s);
        if (!guid)
            continue;
        const QString* identifier = text(row, u"identifier"_s);
        if (*guid != id && (identifier ? *identifier : *guid) != id)
            continue;
        if (std::optional<ChatInfo> chat = ChatInfo::fromRow(row))
            co_return std::move(*chat);
    }
    throw ExecutorError(noSuchChatText, ErrorCode::failed);
}

QCoro::Task<std::optional<MessagesExecutor::ChatInfo>> MessagesExecutor::chatNamedBy(const Args& args) const
{
    const std::optional<QString> id = args.string(u"chat"_s);
    if (!id)
        co_return std::nullopt;
    // The wording of a job never fails: a conversation that cannot be found is left unnamed.
    try {
        co_return co_await findChat(*id);
    } catch (...) {
        // Left unnamed, as above.
    }
    co_return std::nullopt;
}

JSONObject MessagesExecutor::messageRecord(const JSONObject& row, const std::optional<QString>& sender)
{
    const JSONValue* id = value(row, u"id"_s);
    JSONValue from = jsonNull;
    if (isNumber(row, u"me"_s, 1))
        from = u"me"_s;
    else if (sender)
        from = *sender;
    return {
        { u"id"_s, id ? *id : JSONValue(jsonNull) },
        { u"from"_s, from },
        { u"date"_s, messageDate(row) },
        { u"text"_s, messageText(row) },
    };
}

QCoro::Task<JSONValue> MessagesExecutor::listChats(Args args) const
{
    const qint64 limit = clamped(args, u"limit"_s, chatsLimit, chatsMost);
    std::vector<ChatInfo> all = co_await allChats();
    std::map<qint64, ChatInfo> chats;
    for (ChatInfo& chat : all)
        chats.emplace(chat.rowid, std::move(chat));
    const std::vector<JSONObject> lastMessages = co_await m_store->rows(ChatStatements::lastMessages());
    const std::vector<JSONObject> unreadRows = co_await m_store->rows(ChatStatements::unreadCounts());
    std::map<qint64, qint64> unread;
    for (const JSONObject& row : unreadRows) {
        if (const std::optional<qint64> chat = whole(row, u"chat"_s))
            unread[*chat] = whole(row, u"n"_s).value_or(0);
    }
    std::optional<QString> query = args.string(u"query"_s);
    if (query)
        query = query->toLower();
    const bool unreadOnly = args.boolean(u"unread_only"_s).value_or(false);

    JSONArray records;
    std::set<qint64> taken;
    for (const JSONObject& row : lastMessages) {
        if (qint64(records.size()) >= limit)
            break;
        const std::optional<qint64> id = whole(row, u"chat"_s);
        if (!id || !taken.insert(*id).second)
            continue;
        const auto found = chats.find(*id);
        if (found == chats.end())
            continue;
        const ChatInfo& chat = found->second;
        const qint64 count = unread.contains(*id) ? unread[*id] : 0;
        if (unreadOnly && count == 0)
            continue;
        if (query) {
            // An empty query is contained in nothing: the search needs a text to find.
            QStringList candidates = chat.handles;
            candidates << chat.name.value_or(QString()) << chat.identifier;
            const bool matches = !query->isEmpty() && std::any_of(candidates.begin(), candidates.end(),
                [&](const QString& candidate) { return candidate.toLower().contains(*query); });
            if (!matches)
                continue;
        }
        records.push_back(JSONObject {
            { u"chat"_s, chat.guid },
            { u"name"_s, chat.name && !chat.name->isEmpty() ? JSONValue(*chat.name) : JSONValue(jsonNull) },
            { u"people"_s, JSONArray(chat.handles.begin(), chat.handles.end()) },
            { u"group"_s, chat.isGroup },
            { u"service"_s, chat.service },
            { u"unread"_s, count },
            { u"last_message"_s, messageRecord(row, std::nullopt) },
        });
    }
    co_return JSONObject { { u"chats"_s, std::move(records) }, { u"untrusted"_s, true } };
}

QCoro::Task<std::map<qint64, JSONArray>> MessagesExecutor::attachmentsOf(const std::vector<JSONObject>& rows) const
{
    std::vector<qint64> withAttachments;
    for (const JSONObject& row : rows) {
        const std::optional<qint64> id = whole(row, u"id"_s);
        if (id && isNumber(row, u"att"_s, 1))
            withAttachments.push_back(*id);
    }
    std::map<qint64, JSONArray> attachments;
    if (withAttachments.empty())
        co_return attachments;
    const std::vector<JSONObject> listed = co_await m_store->rows(ChatStatements::attachmentList(withAttachments));
    for (const JSONObject& row : listed) {
        const std::optional<qint64> message = whole(row, u"message"_s);
        const std::optional<qint64> id = whole(row, u"id"_s);
        if (!message || !id)
            continue;
        const auto column = [&](const QString& key) {
            const JSONValue* found = value(row, key);
            return found ? *found : JSONValue(jsonNull);
        };
        attachments[*message].push_back(JSONObject {
            { u"id"_s, u"a"_s + QString::number(*id) },
            { u"name"_s, column(u"name"_s) },
            { u"mime_type"_s, column(u"mime"_s) },
            { u"bytes"_s, column(u"bytes"_s) },
        });
    }
    co_return attachments;
}

QCoro::Task<JSONValue> MessagesExecutor::readMessages(Args args) const
{
    // Taken first, so that a stop while the first answer is on its way also ends the wait.
    const CancellationToken stopped = m_actions->runner().stopToken();
    ChatStatements::MessageFilter filter;
    filter.limit = clamped(args, u"limit"_s, readLimit, readMost);
    if (const std::optional<qint64> after = args.integer(u"after"_s))
        filter.after = std::max(*after, qint64(0));
    filter.before = nanosecondsBefore(args);
    const qint64 wait = std::min(args.integer(u"wait"_s).value_or(0), longestWait);
    const std::optional<QString> chatArgument = args.string(u"chat"_s);
    if (chatArgument)
        filter.chat = (co_await findChat(*chatArgument)).rowid;

    const QString statement = ChatStatements::messages(filter);
    std::vector<JSONObject> rows = co_await m_store->rows(statement);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait);
    const auto pause = std::chrono::milliseconds(qint64(m_pollInterval * 1000));
    // The deadline is tested before each pause, so the last re-read may start a pause after it.
    while (rows.empty() && wait > 0 && std::chrono::steady_clock::now() < deadline) {
        if (!co_await Async::sleep(pause, stopped) || stopped.isCancelled())
            throw ExecutorError(stoppedText, ErrorCode::cancelled);
        rows = co_await m_store->rows(statement);
    }
    if (!filter.after)
        std::reverse(rows.begin(), rows.end());

    std::map<qint64, JSONArray> attachments = co_await attachmentsOf(rows);
    // Across conversations each message says where it belongs.
    std::map<qint64, QString> guids;
    if (!chatArgument) {
        const std::vector<ChatInfo> chats = co_await allChats();
        for (const ChatInfo& chat : chats)
            guids.emplace(chat.rowid, chat.guid);
    }

    JSONArray records;
    std::optional<double> lastId;
    for (const JSONObject& row : rows) {
        const QString* sender = text(row, u"sender"_s);
        JSONObject record = messageRecord(row, sender ? std::optional(*sender) : std::nullopt);
        if (!chatArgument) {
            if (const std::optional<qint64> chat = whole(row, u"chat"_s)) {
                const auto guid = guids.find(*chat);
                record[u"chat"_s] = guid == guids.end() ? JSONValue(jsonNull) : JSONValue(guid->second);
            }
        }
        const std::optional<qint64> id = whole(row, u"id"_s);
        if (id && attachments.contains(*id))
            record[u"attachments"_s] = attachments[*id];
        const JSONValue* associated = value(row, u"amt"_s);
        if (associated && associated->doubleValue().value_or(0) != 0)
            record[u"reaction"_s] = true;
        if (const JSONValue* rowId = value(row, u"id"_s); rowId && rowId->doubleValue())
            lastId = std::max(lastId.value_or(*rowId->doubleValue()), *rowId->doubleValue());
        records.push_back(std::move(record));
    }
    JSONValue last = jsonNull;
    if (lastId)
        last = *lastId;
    else if (filter.after)
        last = *filter.after;
    co_return JSONObject { { u"messages"_s, std::move(records) }, { u"last_id"_s, last }, { u"untrusted"_s, true } };
}

} // namespace tandrel
