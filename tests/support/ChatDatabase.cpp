/*
 * Builds small message databases by feeding SQL to the sqlite3 command-line shell. create() puts
 * the schema in front of the caller's SQL and hands both to run(), which can also be called later
 * to change an existing file. sampleHistory fills those tables, and sampleChats is the chat list
 * that this history should produce, so the two must be changed together.
 */
#include "ChatDatabase.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tandrel::test {

// The tables are created without IF NOT EXISTS, so the schema can be applied to a file only once.
// A message's guid is unique but may be NULL, and SQLite lets many NULLs share a unique column, so
// the sample rows can leave it out.
const QString ChatDatabase::schema = QStringLiteral(R"(
CREATE TABLE chat (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, style INTEGER,
  chat_identifier TEXT, service_name TEXT, display_name TEXT, is_archived INTEGER DEFAULT 0);
CREATE TABLE handle (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL, service TEXT);
CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE, text TEXT, attributedBody BLOB,
  handle_id INTEGER DEFAULT 0, service TEXT, date INTEGER, date_read INTEGER DEFAULT 0, is_from_me INTEGER DEFAULT 0,
  is_read INTEGER DEFAULT 0, item_type INTEGER DEFAULT 0, associated_message_type INTEGER DEFAULT 0,
  cache_has_attachments INTEGER DEFAULT 0);
CREATE TABLE attachment (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT, filename TEXT, mime_type TEXT,
  transfer_name TEXT, total_bytes INTEGER);
CREATE TABLE chat_message_join (chat_id INTEGER, message_id INTEGER, message_date INTEGER DEFAULT 0,
  PRIMARY KEY (chat_id, message_id));
CREATE TABLE chat_handle_join (chat_id INTEGER, handle_id INTEGER, UNIQUE (chat_id, handle_id));
CREATE TABLE message_attachment_join (message_id INTEGER, attachment_id INTEGER, UNIQUE (message_id, attachment_id));
)");

// The rows hold edge cases on purpose. Message 1 has its date in seconds and the others in
// nanoseconds, both counted from the start of 2001: 700000700000000000 is 700000700 seconds, or
// 2023-03-08T20:38:20Z. Message 3 has its text only in the archived body, 4 is a reaction, 5 is no
// ordinary message and is dated before 4, and 7 is empty. Message 9 is joined to chat 99, which
// does not exist, and chat 4 has no messages at all.
const QString ChatDatabase::sampleHistory = QStringLiteral(R"(
INSERT INTO handle (ROWID, id, service) VALUES (1, '+15550001', 'iMessage'), (2, 'Alice@Example.com', 'iMessage'),
  (3, 'a', 'iMessage'), (4, 'b', 'iMessage'), (5, 'c', 'iMessage'), (6, 'd', 'iMessage'), (7, 'e', 'iMessage'),
  (8, 'f', 'iMessage'), (9, 'g', 'iMessage');
INSERT INTO chat (ROWID, guid, style, chat_identifier, service_name, display_name) VALUES
  (1, 'iMessage;-;+15550001', 45, '+15550001', 'iMessage', ''),
  (2, 'iMessage;+;chat777', 43, 'chat777', 'iMessage', 'Book Club'),
  (3, 'iMessage;-;Alice@Example.com', 45, 'Alice@Example.com', 'iMessage', NULL),
  (4, 'SMS;-;+15550004', 45, '+15550004', 'SMS', NULL);
INSERT INTO chat_handle_join VALUES (1, 1), (2, 3), (2, 4), (2, 5), (2, 6), (2, 7), (2, 8), (2, 9), (3, 2);
INSERT INTO message (ROWID, text, attributedBody, handle_id, date, is_from_me, is_read, item_type,
  associated_message_type, cache_has_attachments) VALUES
  (1, 'Hi from one', NULL, 1, 700000000, 0, 1, 0, 0, 0),
  (2, 'Reply', NULL, 0, 700000100000000000, 1, 1, 0, 0, 0),
  (3, NULL, )") + archivedBody(QStringLiteral("Archived hello ✓")) + QStringLiteral(R"(, 2, 700000200000000000, 0, 0, 0, 0, 0),
  (4, 'Loved “Archived hello ✓”', NULL, 2, 700000300000000000, 0, 0, 0, 2000, 0),
  (5, NULL, NULL, 2, 700000250000000000, 0, 0, 1, 0, 0),
  (6, 'Group hello', NULL, 3, 700000500000000000, 0, 0, 0, 0, 1),
  (7, '', NULL, 4, 700000600000000000, 0, 0, 0, 0, 0),
  (8, 'Me to the group', NULL, 0, 700000700000000000, 1, 1, 0, 0, 0),
  (9, 'Lost one', NULL, 1, 700000800000000000, 0, 0, 0, 0, 0);
INSERT INTO chat_message_join (chat_id, message_id, message_date) SELECT 1, ROWID, date FROM message WHERE ROWID IN (1, 2);
INSERT INTO chat_message_join (chat_id, message_id, message_date) SELECT 3, ROWID, date FROM message WHERE ROWID IN (3, 4, 5);
INSERT INTO chat_message_join (chat_id, message_id, message_date) SELECT 2, ROWID, date FROM message WHERE ROWID IN (6, 7, 8);
INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (99, 9, 700000800000000000);
INSERT INTO attachment (ROWID, filename, mime_type, transfer_name, total_bytes) VALUES
  (1, '~/Library/Messages/Attachments/ab/photo.jpg', 'image/jpeg', 'photo.jpg', 1234),
  (2, '~/Library/Messages/Attachments/cd/notes.pdf', 'application/pdf', NULL, 99);
INSERT INTO message_attachment_join VALUES (6, 1), (6, 2);
)");

// Chats run from the newest last message to the oldest, and chat 4 is absent as it has none. Book
// Club has 2 unread, messages 6 and 7, since 8 is the person's own. Alice's chat has 1: messages
// 3, 4 and 5 are all marked unread, but the reaction and the item of another type do not count.
// The reaction is still the last message shown. An empty display name and a NULL one both become
// null.
const char* const ChatDatabase::sampleChats = R"({"chats": [
        {"chat": "iMessage;+;chat777", "name": "Book Club", "people": ["a", "b", "c", "d", "e", "f", "g"], "group": true,
         "service": "iMessage", "unread": 2,
         "last_message": {"id": 8, "from": "me", "date": "2023-03-08T20:38:20Z", "text": "Me to the group"}},
        {"chat": "iMessage;-;Alice@Example.com", "name": null, "people": ["Alice@Example.com"], "group": false,
         "service": "iMessage", "unread": 1,
         "last_message": {"id": 4, "from": null, "date": "2023-03-08T20:31:40Z", "text": "Loved “Archived hello ✓”"}},
        {"chat": "iMessage;-;+15550001", "name": null, "people": ["+15550001"], "group": false,
         "service": "iMessage", "unread": 0,
         "last_message": {"id": 2, "from": "me", "date": "2023-03-08T20:28:20Z", "text": "Reply"}}
        ], "untrusted": true})";

void ChatDatabase::create(const QString& path, const QString& sql)
{
    run(path, schema + sql);
}

void ChatDatabase::run(const QString& path, const QString& sql)
{
    QProcess shell;
    // With -bail the shell stops at the first failing statement and exits with an error code,
    // instead of carrying on with a half-made database.
    shell.start(QStringLiteral("/usr/bin/sqlite3"), { QStringLiteral("-bail"), path });
    shell.write(sql.toUtf8());
    // The shell reads statements until its input ends, so without this it would wait for more and
    // never exit.
    shell.closeWriteChannel();
    // False after 60 seconds, and also when the shell could not be started.
    const bool ended = shell.waitForFinished(60000);
    const QByteArray errors = shell.readAllStandardError();
    if (!ended || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
        // ADD_FAILURE marks the test as failed but does not stop it. The throw does, so no test
        // goes on with an incomplete database.
        ADD_FAILURE() << "sqlite3 failed on " << path.toStdString() << ": " << errors.toStdString();
        throw std::runtime_error("the chat database could not be made");
    }
}

// Wraps the text in a fixed head and tail with its length in between. The length counts UTF-8
// bytes, not characters: "Archived hello ✓" has 16 characters but 18 bytes, because the check mark
// takes three. The explicit sizes of head and tail are needed because both contain zero bytes,
// where a plain C string would end.
QByteArray ChatDatabase::archive(const QByteArray& utf8)
{
    // The start of an archived attributed string, as the history stores one.
    QByteArray bytes("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@\x84\x84\x84\x12NSAttributedString\x00\x84\x84\x08NSObject"
                     "\x00\x85\x92\x84\x84\x84\x08NSString\x01\x94\x84\x01+",
        73);
    // A length below 128 takes one byte. A longer one is written as 0x81 and two bytes, low byte
    // first, so 300 (0x012C) becomes 81 2C 01. Two bytes reach as far as 65535.
    if (utf8.size() < 0x80) {
        bytes += char(utf8.size());
    } else {
        bytes += '\x81';
        bytes += char(utf8.size() & 0xFF);
        bytes += char(utf8.size() >> 8 & 0xFF);
    }
    bytes += utf8;
    bytes += QByteArray("\x86\x84\x02iI\x01\x05\x92\x84\x84\x84\x0cNSDictionary\x00\x94\x84\x01i\x01\x86\x86", 32);
    return bytes;
}

QString ChatDatabase::archivedBody(const QString& text)
{
    // Writes the bytes as an SQLite blob literal. Hex digits need no escaping, whatever quotes or
    // zero bytes the archive holds.
    return QStringLiteral("X'") + QString::fromLatin1(archive(text.toUtf8()).toHex()) + QLatin1Char('\'');
}

} // namespace tandrel::test
