#include "MacBridge/Messages/ChatStatements.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace tandrel::ChatStatements {

const QString& lastMessages()
{
    static const QString text = u"SELECT j.chat_id AS chat, m.ROWID AS id, m.text AS text, hex(m.attributedBody) AS body, "
                                "m.date AS date, m.is_from_me AS me, m.cache_has_attachments AS att\n"
                                "FROM chat_message_join j JOIN message m ON m.ROWID = j.message_id\n"
                                "WHERE j.message_date = (SELECT max(j2.message_date) FROM chat_message_join j2 "
                                "WHERE j2.chat_id = j.chat_id)\n"
                                "ORDER BY j.message_date DESC LIMIT 1000"_s;
    return text;
}

const QString& unreadCounts()
{
    static const QString text = u"SELECT j.chat_id AS chat, count(*) AS n FROM chat_message_join j "
                                "JOIN message m ON m.ROWID = j.message_id\n"
                                "WHERE m.is_read = 0 AND m.is_from_me = 0 AND m.item_type = 0 "
                                "AND m.associated_message_type = 0 GROUP BY j.chat_id"_s;
    return text;
}

const QString& conversations()
{
    static const QString text = u"SELECT c.ROWID AS rowid, c.guid AS guid, c.chat_identifier AS identifier, "
                                "c.service_name AS service, c.display_name AS name, c.style AS style,\n"
                                "  (SELECT group_concat(h.id, char(31)) FROM chat_handle_join chj "
                                "JOIN handle h ON h.ROWID = chj.handle_id WHERE chj.chat_id = c.ROWID) AS handles\n"
                                "FROM chat c"_s;
    return text;
}

QString messages(const MessageFilter& filter)
{
    QStringList conditions { u"m.item_type = 0"_s };
    if (filter.chat)
        conditions << u"j.chat_id = "_s + QString::number(*filter.chat);
    if (filter.after)
        conditions << u"m.ROWID > "_s + QString::number(*filter.after);
    if (filter.before)
        conditions << u"m.date < "_s + QString::number(*filter.before);
    if (!filter.chat && filter.after)
        conditions << u"m.is_from_me = 0"_s;
    return u"SELECT j.chat_id AS chat, m.ROWID AS id, m.text AS text, hex(m.attributedBody) AS body, "
           "m.date AS date, m.is_from_me AS me,\n"
           "  m.cache_has_attachments AS att, m.associated_message_type AS amt, h.id AS sender\n"
           "FROM chat_message_join j JOIN message m ON m.ROWID = j.message_id "
           "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
           "WHERE "_s
        + conditions.join(u" AND "_s) + u" ORDER BY m.ROWID "_s + (filter.after ? u"ASC"_s : u"DESC"_s)
        + u" LIMIT "_s + QString::number(filter.limit);
}

QString attachmentList(std::span<const qint64> messageIds)
{
    QStringList ids;
    for (const qint64 id : messageIds)
        ids << QString::number(id);
    return u"SELECT maj.message_id AS message, a.ROWID AS id, a.mime_type AS mime, a.transfer_name AS name, "
           "a.total_bytes AS bytes\n"
           "FROM message_attachment_join maj JOIN attachment a ON a.ROWID = maj.attachment_id "
           "WHERE maj.message_id IN ("_s
        + ids.join(u',') + u')';
}

QString attachment(qint64 id)
{
    return u"SELECT filename AS file, mime_type AS mime, transfer_name AS name, total_bytes AS bytes "
           "FROM attachment WHERE ROWID = "_s
        + QString::number(id);
}

} // namespace tandrel::ChatStatements
