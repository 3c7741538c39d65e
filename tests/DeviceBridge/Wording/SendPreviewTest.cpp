/*
 * Checks the preview shown before a message or an email goes out, and which jobs count as sends. A
 * messages.send job is read from its own arguments, while a cloud.approve job for mail_send
 * carries JSON objects inside a summary text that has to be scanned. SendPreview::from handles
 * both kinds and email() does the scanning alone, so the email rows go through both and have to
 * agree.
 */
#include "DeviceBridge/Wording/SendPreview.h"

#include "DeviceBridge/Model/Job.h"
#include "support/FakeExecutor.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

Job jobOf(const char* kind, JSONObject args)
{
    return makeJob(QStringLiteral("j"), JobKind(kind), std::move(args));
}

Job cloudEmail(const QString& summary)
{
    // The tool marks the approval as an email, and the summary is what gets scanned for recipients
    // and content.
    return jobOf("cloud.approve", { { "tool", "mail_send" }, { "summary", summary } });
}

TEST(SendPreview, PreviewsAMessageToItsFirstRecipient)
{
    const struct {
        const char* name;
        JSONObject args;
        // An empty "to" gives way to the chat. With neither usable the list is empty, yet the
        // preview still exists.
        QStringList to;
        // The first four lines of the trimmed text, with a lone ellipsis as a fifth line if more
        // follow. Each break character ends a line, so "1\r\n2" has an empty line in the middle,
        // and empty lines use up the four too.
        std::optional<QString> firstLines;
    } cases[] = {
        { "to wins over chat", { { "to", "Ann" }, { "chat", "c1" }, { "text", "Hi" } }, { "Ann" }, QStringLiteral("Hi") },
        { "empty to falls back to chat", { { "to", "" }, { "chat", "c1" } }, { "c1" }, std::nullopt },
        { "no recipient is still a preview", { { "to", "" }, { "chat", 5 } }, {}, std::nullopt },
        { "six lines show four", { { "chat", "c" }, { "text", "\n 1\n2\n3\n4\n5\n6 \n" } }, { "c" },
            QStringLiteral("1\n2\n3\n4\n…") },
        { "exactly four lines", { { "chat", "c" }, { "text", "1\n2\n3\n4" } }, { "c" }, QStringLiteral("1\n2\n3\n4") },
        { "each break counts", { { "chat", "c" }, { "text", "1\r\n2\u20283" } }, { "c" }, QStringLiteral("1\n\n2\n3") },
        { "empty lines count", { { "chat", "c" }, { "text", "1\n\n\n\n5" } }, { "c" }, QStringLiteral("1\n\n\n\n…") },
    };
    for (const auto& row : cases) {
        const auto preview = SendPreview::from(jobOf("messages.send", row.args));
        // Fatal, because the next line dereferences the preview.
        ASSERT_TRUE(preview) << row.name;
        EXPECT_EQ(*preview, (SendPreview { SendPreview::Kind::message, row.to, std::nullopt, row.firstLines })) << row.name;
        EXPECT_EQ(preview->title(), QStringLiteral("Let your AI agent send this message"));
    }
}

TEST(SendPreview, ReadsRecipientsFromTheFirstObjectAndContentFromTheSecond)
{
    const struct {
        const char* name;
        // Objects are found by matching braces outside strings. In the note "{ \"}\\" the escaped
        // quote does not close the string, but the quote after the escaped backslash does, so the
        // brace after that one ends the object.
        QString summary;
        // Recipients come from the first object and content from the second, so a single object
        // gives no subject or body. A first object that is broken, unclosed or without a recipient
        // gives no preview, even if a good one follows. A broken second object costs just the
        // content, and a third is not tried in its place. Text is preferred to html, and entries
        // that are not text are dropped.
        std::optional<SendPreview> preview;
    } cases[] = {
        { "both objects, text before the first ignored",
            R"(Send mail {"to":"a@x.test","cc":["b@x.test",3,"c@x.test"],"bcc":7} with {"subject":"Hi","body":"Line 1\nLine 2"})",
            SendPreview { SendPreview::Kind::email, { "a@x.test", "b@x.test", "c@x.test" }, QStringLiteral("Hi"),
                QStringLiteral("Line 1\nLine 2") } },
        { "one object: no subject or body", R"({"to":"a@x.test","subject":"Hi","body":"B"})",
            SendPreview { SendPreview::Kind::email, { "a@x.test" }, std::nullopt, std::nullopt } },
        { "empty recipient counts", R"({"email":""} {"text":"T","html":"<b>H</b>"})",
            SendPreview { SendPreview::Kind::email, { "" }, std::nullopt, QStringLiteral("T") } },
        { "html kept with its tags", R"({"recipients":["r"]}{"html":"<p>H</p>","subject":5})",
            SendPreview { SendPreview::Kind::email, { "r" }, std::nullopt, QStringLiteral("<p>H</p>") } },
        { "braces and escaped quotes inside strings",
            R"({"to":"a@x.test","note":"{ \"}\\"}{"subject":"S } {","body":"x"})",
            SendPreview { SendPreview::Kind::email, { "a@x.test" }, QStringLiteral("S } {"), QStringLiteral("x") } },
        { "nested objects are part of the first", R"({"meta":{"to":"no"},"address":"a"} {"body":"b"})",
            SendPreview { SendPreview::Kind::email, { "a" }, std::nullopt, QStringLiteral("b") } },
        { "no recipient in the first object", R"({"subject":"S"} {"to":"a@x.test"})", std::nullopt },
        { "broken first object", R"({"to": oops} {"to":"a@x.test"})", std::nullopt },
        { "unterminated first object", R"({"to":"a@x.test")", std::nullopt },
        { "no object at all", "just words", std::nullopt },
        { "a broken second object leaves no content", R"({"to":"a"} {"body": } {"body":"b"})",
            SendPreview { SendPreview::Kind::email, { "a" }, std::nullopt, std::nullopt } },
    };
    for (const auto& row : cases) {
        EXPECT_EQ(SendPreview::email(row.summary), row.preview) << row.name;
        // Wrapping the same summary in a job must not change the result, including when there is
        // no preview.
        EXPECT_EQ(SendPreview::from(cloudEmail(row.summary)), row.preview) << row.name;
    }
    EXPECT_EQ(SendPreview::email(R"({"to":"a"})")->title(), QStringLiteral("Let your AI agent send this email"));
}

TEST(SendPreview, KnowsWhichJobsSend)
{
    EXPECT_TRUE(SendPreview::isSend(jobOf("messages.send", {})));
    // The kind and the tool decide this, not the content: the summary "x" holds no object to
    // preview, yet the job is still a send.
    EXPECT_TRUE(SendPreview::isSend(cloudEmail("x")));
    EXPECT_FALSE(SendPreview::isSend(jobOf("cloud.approve", {})));
    EXPECT_FALSE(SendPreview::isSend(jobOf("cloud.approve", { { "tool", "calendar_create" } })));
    // The tool name has meaning for cloud.approve, and does not turn a job of this other kind into
    // a send.
    EXPECT_FALSE(SendPreview::isSend(jobOf("mail.send", { { "tool", "mail_send" } })));
    // The summary names a recipient, so it is the tool alone that rules the preview out.
    EXPECT_EQ(SendPreview::from(jobOf("cloud.approve", { { "tool", "calendar_create" }, { "summary", R"({"to":"a"})" } })),
        std::nullopt);
    EXPECT_EQ(SendPreview::from(jobOf("shortcut.run", {})), std::nullopt);
}

} // namespace
