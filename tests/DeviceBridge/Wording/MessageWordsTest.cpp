/*
 * Checks the line that describes a message about to be sent: the recipient, then the text, the
 * link and the attachment, joined by commas. send() words the whole line from the job's arguments
 * and an optional recipient name, and attachment() words the one file, path or photo to mention.
 */
#include "DeviceBridge/Wording/MessageWords.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

TEST(MessageWords, WordsASend)
{
    const struct {
        const char* name;
        const char* args;
        // A name given here replaces the address, but the note in brackets still follows the
        // arguments: a "to" without a service reads "iMessage, a new conversation".
        std::optional<QString> recipient;
        QString line;
    } cases[] = {
        { "chat only", R"({"chat":"c1","text":"Hi"})", {}, "Send to a conversation: “Hi”" },
        { "service named", R"({"to":"+1555","service":"SMS","link":"https://x.test"})", {},
            "Send to +1555 (SMS, a new conversation): the link https://x.test" },
        { "recipient given keeps the note", R"({"to":"+1555","photo":"P1"})", QStringLiteral("Ann Lee"),
            "Send to Ann Lee (iMessage, a new conversation): the photo P1" },
        { "everything", R"({"chat":"c","text":"a","link":"l","file":"f.txt"})", {},
            "Send to a conversation: “a”, the link l, the iCloud Drive file “f.txt”" },
        { "nothing", R"({"chat":"c"})", {}, "Send to a conversation: (nothing)" },
    };
    for (const auto& row : cases) {
        const Args args(*JSONValue::parse(QByteArrayView(row.args)).object());
        EXPECT_EQ(MessageWords::send(args, row.recipient), row.line) << row.name;
    }

    // Text is cut after 600 characters. Exactly 600 is shown whole, and one more gives the first
    // 600 with an ellipsis inside the quotes.
    const QString exactly = QString(600, u'x');
    EXPECT_EQ(MessageWords::send(Args(JSONObject { { "text", exactly } })),
        QStringLiteral("Send to a conversation: “") + exactly + QStringLiteral("”"));
    EXPECT_EQ(MessageWords::send(Args(JSONObject { { "text", exactly + QStringLiteral("y") } })),
        QStringLiteral("Send to a conversation: “") + exactly + QStringLiteral("…”"));
}

TEST(MessageWords, NamesTheFirstAttachmentThatApplies)
{
    // A file wins over a path, and so does a photo. A file that is not text, such as 3, is passed
    // over and the path is used.
    const struct {
        const char* args;
        std::optional<QString> phrase;
    } cases[] = {
        { R"({"file":"a.txt","path":"/b"})", QStringLiteral("the iCloud Drive file “a.txt”") },
        { R"({"file":3,"path":"/b"})", QStringLiteral("the file “/b” on this Mac") },
        { R"({"photo":"ABC/L0","path":"/b"})", QStringLiteral("the photo ABC/L0") },
        { R"({"text":"x"})", std::nullopt },
    };
    for (const auto& row : cases)
        EXPECT_EQ(MessageWords::attachment(Args(*JSONValue::parse(QByteArrayView(row.args)).object())), row.phrase) << row.args;

    // A path is cut at 160 characters without an ellipsis, unlike the message text.
    const QString path = QString(161, u'p');
    EXPECT_EQ(MessageWords::attachment(Args(JSONObject { { "path", path } })),
        QStringLiteral("the file “") + path.left(160) + QStringLiteral("” on this Mac"));
}

} // namespace
