#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <span>

namespace tandrel {

// The statements run on the Messages history. They take whole numbers only, made by the executor
// itself: conversation ids, search texts and every other job value are compared in memory and
// never reach SQL.
namespace ChatStatements {

// The latest message of each conversation, newest first, at most 1000 rows.
const QString& lastMessages();
// Unread incoming ordinary messages per conversation.
const QString& unreadCounts();
// Every conversation with its handles joined by U+001F, in table order.
const QString& conversations();

struct MessageFilter {
    std::optional<qint64> chat; // the conversation's row id
    std::optional<qint64> after; // a message id; also orders oldest first
    std::optional<qint64> before; // nanoseconds from 2001
    qint64 limit = 50;
};
// Ordinary items only; without a conversation but with "after", incoming ones only.
QString messages(const MessageFilter& filter);
QString attachmentList(std::span<const qint64> messageIds);
QString attachment(qint64 id);

} // namespace ChatStatements

} // namespace tandrel
