#pragma once

#include <QByteArray>
#include <QString>

namespace tandrel::test {

// A Messages history database made by the sqlite3 shell from the test's own SQL: the seven tables
// the executor reads, with the columns it names and a few it does not.
class ChatDatabase {
public:
    static const QString schema;
    // Four conversations and nine messages; the tests that read it name what they rely on:
    //  1 "iMessage;-;+15550001", one to one, an empty display name: message 1 in (dated in seconds,
    //    read), message 2 from me;
    //  2 "iMessage;+;chat777", "Book Club", a group of seven handles "a" to "g": messages 6 and 7 in
    //    and unread (6 with attachments 1 and 2, 7 with an empty text), message 8 from me;
    //  3 "iMessage;-;Alice@Example.com", no display name: message 3 in and unread with only an
    //    archived body, message 4 an unread reaction, message 5 an unread system item;
    //  4 "SMS;-;+15550004", no messages.
    // Message 9 is incoming in conversation 99, which the chat table lacks. Every date but message
    // 1's counts nanoseconds; message N is dated 700000000 + 100 * (N - 1) seconds after 2001 (5 at
    // 250), so their order is their ROWIDs'.
    static const QString sampleHistory;
    // The "messages.chats" answer over the sample history to a job with no arguments.
    static const char* const sampleChats;

    // Creates the file with the schema, then runs `sql`; fails the test (and throws) when the shell does.
    static void create(const QString& path, const QString& sql = sampleHistory);
    // Runs more SQL on an existing file, as another process writing to the history would.
    static void run(const QString& path, const QString& sql);

    // An SQL blob literal holding `text` archived the way message bodies are.
    static QString archivedBody(const QString& text);
    static QByteArray archive(const QByteArray& utf8);
};

} // namespace tandrel::test
