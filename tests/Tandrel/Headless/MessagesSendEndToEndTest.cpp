#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/JobKind.h"
#include "HeadlessHarness.h"
#include "MacBridge/Messages/MessagesExecutor.h"
#include "support/ChatDatabase.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The device program with a Messages history, an attachments folder and an iCloud Drive folder under
// its home, sending through the osascript stand-in, paired and linked to the service.
class MessagesSendEndToEndTest : public HeadlessHarness {
protected:
    // Both paths are built from home, which belongs to the base class and so exists before these
    // members are initialised.
    MessagesSendEndToEndTest()
        : drive(home.filePath("Library/Mobile Documents/com~apple~CloudDocs"))
        , attachments(home.filePath("Library/Messages/Attachments"))
    {
        // The folder has to exist before the history is created in it, and the same holds for
        // Notes and the files written there.
        QDir().mkpath(home.filePath("Library/Messages"));
        ChatDatabase::create(home.filePath("Library/Messages/chat.db"));
        QDir().mkpath(drive + "/Notes");
        writeFile(drive + "/Notes/plan.txt", "first plan");
        // A pipe no one writes to: opening it to read would wait for ever.
        ::mkfifo(QFile::encodeName(drive + "/Notes/pipe").constData(), 0600);
        serveDevice();
        installStandins({ "osascript" });
    }

    // Photos is left out of the switches on purpose: the photo rows in the tests below expect the
    // answer that Photos must be turned on, and adding it here would change them.
    void startLinked() { start({ "--pair", "ABCD-2345", "--name", "Studio", "--on", "messages,airdrop" }); }

    // Numbers the jobs job-1, job-2 and so on, so no two asked through here share an id within a
    // test. The answer is folded into one string by outcome(), which lets a whole answer, with its
    // error code, be compared in a single EXPECT_EQ.
    std::string ask(JobLink& link, const JobKind& kind, JSONObject args)
    {
        return outcome(link.ask(QStringLiteral("job-%1").arg(++jobs), kind.rawValue, std::move(args), true));
    }

    // The six arguments of each send the stand-in saw, as JSON arrays.
    QStringList sends() const
    {
        // The log is read afresh on each call, one line for each send so far. Skipping empty parts
        // drops the piece after the last newline, so size() is the number of sends and last() is
        // the newest one. With nothing logged the list is empty, which is what the refusal test
        // looks for.
        return QString::fromUtf8(readFile(standinFolder() + "/sends.jsonl")).split('\n', Qt::SkipEmptyParts);
    }

    // The root that a "file" argument is relative to: "Notes/plan.txt" means drive +
    // "/Notes/plan.txt".
    QString drive;
    QString attachments;
    int jobs = 0;
};

} // namespace

TEST_F(MessagesSendEndToEndTest, SendsTextLinkAndAFileThroughTheOneScript)
{
    JobLink link(service);
    startLinked();
    ASSERT_TRUE(link.hello()) << errors.constData();
    EXPECT_TRUE(link.capabilities().contains("airdrop")) << link.capabilities().join(' ').toStdString();

    // The number is reduced to its plus sign and digits, so "+1 (555) 010-0100" is answered and
    // sent as "+15550100100". The answer names the attachment by file name alone and doesn't give
    // the path of the copy.
    EXPECT_EQ(ask(link, JobKind::messagesSend,
                  { { "to", "+1 (555) 010-0100" }, { "text", "See “this”" }, { "link", "https://example.com/a" }, { "file", "Notes/plan.txt" } }),
        success({ { "sent", true }, { "to", "+15550100100" }, { "attachment", "plan.txt" } }))
        << errors.constData();
    // The stand-in answers only for exactly "-e", its own copy of the script and six arguments.
    ASSERT_EQ(sends().size(), 1) << readFile(standinFolder() + "/calls.log").constData();
    // A pattern is needed because the copy lies in a folder named by an id in 8-4-4-4-12 hex form
    // that differs from run to run. The home path is escaped since it may hold characters with a
    // meaning in a pattern, and anchoring makes the whole logged line match, so an extra argument
    // would fail the test.
    const QRegularExpression sent(QRegularExpression::anchoredPattern(
        R"(\["to","\+15550100100","iMessage","See “this”","https://example.com/a",")"
        + QRegularExpression::escape(home.path() + "/Pictures/.Tandrel outgoing/")
        + R"([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/plan.txt"\])"));
    EXPECT_TRUE(sent.match(sends().front()).hasMatch()) << sends().front().toStdString();
    // Index 5 is the sixth argument, the path of the attachment. In the rows below, which send no
    // file, it is an empty string.
    const QString copy = *JSONValue::parse(sends().front().toUtf8()).array()->at(5).string();
    EXPECT_EQ(readFile(copy), "first plan") << "the copy stays after the send";

    // Each row gives the job's arguments, the "to" expected in the answer and the exact line
    // expected in the log. Only "SMS" in capitals picks SMS. A chat wins over a "to" in the same
    // job: with chat "+15550001" and to "+1999", the guid "iMessage;-;+15550001" is both the
    // script's target and the "to" of the answer. Parts that weren't given reach the script as
    // empty strings, so it still gets six arguments.
    const struct {
        const char* name;
        JSONObject args;
        const char* to;
        const char* arguments;
    } cases[] = {
        { "sms in small letters sends by iMessage", { { "to", "+1555" }, { "service", "sms" }, { "text", "a" } }, "+1555",
            R"(["to","+1555","iMessage","a","",""])" },
        { "SMS sends by SMS", { { "to", "+1555" }, { "service", "SMS" }, { "text", "b" } }, "+1555", R"(["to","+1555","SMS","b","",""])" },
        { "a conversation's guid is the target", { { "chat", "+15550001" }, { "to", "+1999" }, { "link", "https://x" } },
            "iMessage;-;+15550001", R"(["chat","iMessage;-;+15550001","iMessage","","https://x",""])" },
    };
    // The rows share one link and one log, so last() belongs to the row just asked, because ask()
    // waits for the answer before the log is read.
    for (const auto& c : cases) {
        EXPECT_EQ(ask(link, JobKind::messagesSend, c.args), success({ { "sent", true }, { "to", c.to } })) << c.name;
        EXPECT_EQ(sends().last().toStdString(), c.arguments) << c.name;
    }

    // Messages finds no participant "": the script fails without an "Error: " of its own.
    EXPECT_EQ(ask(link, JobKind::messagesSend, { { "to", "Anna" }, { "text", "hi" } }), failure("Messages could not do that.", "failed"));
    // "Anna" has no digits, so nothing is left of it as a number. The logged line shows that the
    // script did run and that the failure came from there, unlike the refusals in the next test.
    EXPECT_EQ(sends().last().toStdString(), R"(["to","","iMessage","hi","",""])");
}

// Every job here must be turned down before anything is sent or copied, so the checks at the end
// look at the side effects of all the rows together.
TEST_F(MessagesSendEndToEndTest, RefusesBeforeTheScriptRuns)
{
    writeFile(drive + "/id_rsa", "PRIVATE KEY");
    // The link has a harmless name and lies inside iCloud Drive, while its target is a key file.
    // The expected answer names “id_rsa” and not “key.txt”, so the check has to look at what the
    // link leads to.
    QFile::link(drive + "/id_rsa", drive + "/Notes/key.txt");
    JobLink link(service);
    startLinked();
    ASSERT_TRUE(link.hello()) << errors.constData();

    // The rows also fix the order of the checks. An unknown chat is refused even though a valid
    // "to" stands beside it, so there is no falling back to another recipient. Two files are
    // refused for being two, although neither a.txt nor /x was made by this test. A missing "to"
    // gives the code "failed", but an empty one gives "invalid_input".
    const struct {
        const char* name;
        JSONObject args;
        std::string answer;
    } cases[] = {
        { "no chat or to", { { "text", "hi" } }, failure("Give a “chat” or a “to”.", "failed") },
        { "nothing to send", { { "to", "+1555" }, { "text", "" } }, failure("There is nothing to send.", "failed") },
        { "an unknown chat, even with a valid to", { { "chat", "nobody" }, { "to", "+1555" }, { "text", "hi" } },
            failure(MessagesExecutor::noSuchChatText, "failed") },
        { "an empty to", { { "to", "" }, { "text", "hi" } }, failure("\"to\" is required.", "invalid_input") },
        { "two files", { { "to", "+1555" }, { "file", "a.txt" }, { "path", "/x" } }, failure("Give only one of “file”, “photo” or “path”.", "failed") },
        { "a folder as the file", { { "to", "+1555" }, { "file", "Notes" } }, failure("That iCloud Drive file is a folder. Send one file.", "failed") },
        { "a pipe as the file", { { "to", "+1555" }, { "file", "Notes/pipe" } },
            failure("That iCloud Drive file is a pipe, socket or device, not a file, so Tandrel doesn't read it.", "failed") },
        { "a link to a key inside iCloud Drive", { { "to", "+1555" }, { "file", "Notes/key.txt" } },
            failure("“id_rsa” holds keys or passwords, so Tandrel never opens it.", "failed") },
        { "a photo", { { "to", "+1555" }, { "photo", "p1" } },
            failure("Attaching a photo needs Photos turned on in the Tandrel app on this Mac.", "failed") },
        { "a shared file with no folder shared", { { "to", "+1555" }, { "path", drive + "/Notes/plan.txt" } },
            failure("No folders are shared on this Mac. The user can share one in the Tandrel app.", "failed") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(link, JobKind::messagesSend, c.args), c.answer) << c.name << "\n" << errors.constData();
    EXPECT_TRUE(sends().isEmpty()) << sends().join('\n').toStdString();
    // The outgoing folder is made only when a file is really copied for sending. The rows with a
    // bad file would leave it behind if the copy came before the checks.
    EXPECT_FALSE(QFile::exists(home.filePath("Pictures/.Tandrel outgoing")));
}

TEST_F(MessagesSendEndToEndTest, HandsOverAttachmentsFromTheAttachmentsFolderOnly)
{
    // A picture of seeded noise, which JPEG hardly compresses: at quality 70 and its own 1024 pixels
    // it stays above the limit, so the converter runs at 1600 (which must not enlarge it), 1024 and 640.
    QImage noise(1024, 1024, QImage::Format_RGB32);
    // The fixed seed gives the same noise on each run, so the sizes that the checks below depend
    // on don't vary by chance.
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random() & 0xFFFFFF);
    QDir().mkpath(attachments + "/ab");
    // The name says JPEG but the content is PNG, which keeps the noise without loss. The answer
    // must therefore hold a JPEG that the converter made and not the file's own bytes.
    ASSERT_TRUE(noise.save(attachments + "/ab/photo.jpg", "PNG"));
    QDir().mkpath(attachments + "/cd");
    // 262144 bytes is exactly 256 × 1024 and must still be handed over. The file big.bin below has
    // one byte more and must be refused, so the two together pin the limit to the byte.
    writeFile(attachments + "/cd/notes.pdf", QByteArray(262144, 'n'));
    QDir().mkpath(attachments + "/ef");
    writeFile(attachments + "/ef/big.bin", QByteArray(262145, 'b'));
    writeFile(attachments + "/ef/broken.png", "not a picture");
    writeFile(home.filePath("secret.txt"), "secret");
    QFile::link(home.filePath("secret.txt"), attachments + "/ef/out.txt");
    // This folder's path begins with the whole path of the attachments folder. A plain comparison
    // of the beginnings of the paths would let x.txt through, so the check must respect where a
    // folder name ends.
    QDir().mkpath(home.filePath("Library/Messages/Attachments2"));
    writeFile(home.filePath("Library/Messages/Attachments2/x.txt"), "sibling");
    writeFile(attachments + "/ef/plain.txt", "plain");
    ASSERT_EQ(::mkfifo(QFile::encodeName(attachments + "/ef/pipe").constData(), 0600), 0);
    QDir().mkpath(attachments + "/ef/folder");
    // A job's id is "a" followed by the ROWID, so row 3 is asked for as "a3". Rows 3 to 5 leave
    // the folder in three ways: by "..", by a link and by a sibling's name. Row 10 has a full path
    // where the others use "~". Rows 11 and 12 point to the same pipe as text and as a picture, so
    // the refusal is checked for both types.
    ChatDatabase::run(home.filePath("Library/Messages/chat.db"), QStringLiteral(R"(
        INSERT INTO attachment (ROWID, filename, mime_type, transfer_name) VALUES
          (3, '~/Library/Messages/Attachments/../chat.db', NULL, NULL),
          (4, '~/Library/Messages/Attachments/ef/out.txt', 'text/plain', NULL),
          (5, '~/Library/Messages/Attachments2/x.txt', 'text/plain', NULL),
          (6, '~/Library/Messages/Attachments/gh/gone.txt', 'text/plain', NULL),
          (7, '~/Library/Messages/Attachments/ef/big.bin', NULL, 'big.bin'),
          (8, '~/Library/Messages/Attachments/ef/broken.png', 'image/png', 'broken.png'),
          (9, NULL, 'text/plain', 'nowhere.txt'),
          (10, '%1/ef/plain.txt', NULL, NULL),
          (11, '~/Library/Messages/Attachments/ef/pipe', 'text/plain', NULL),
          (12, '~/Library/Messages/Attachments/ef/pipe', 'image/png', NULL),
          (13, '~/Library/Messages/Attachments/ef/folder', NULL, NULL);
    )").arg(attachments));
    // The converter, recorded: the side of each run and the size it wrote.
    const QString converter = QCoreApplication::applicationDirPath() + "/tandrel-sips";
    // The wrapper passes all arguments on, then logs the eighth, the side asked for, and the size
    // of the file named by the eleventh. A change in the order of the converter's arguments must
    // be followed here. The braces in ${11} are needed, since $11 would mean $1 followed by a 1.
    // The status is saved at once because the logging would replace it, and the program has to see
    // a failed conversion.
    writeFile(standinFolder() + "/sips", "#!/bin/sh\n\"" + converter.toUtf8() + "\" \"$@\"\nstatus=$?\n"
        "printf '%s %s\\n' \"$8\" \"$(wc -c < \"${11}\" 2>/dev/null)\" >> \"$(dirname \"$0\")/sips.log\"\nexit $status\n");
    // A shell script needs both rights: it is executed by its path, and the shell then opens it to
    // read.
    QFile::setPermissions(standinFolder() + "/sips", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    writeFile(home.filePath("programs.json"),
        JSCompatibleJSON::utf8(JSONValue(JSONObject { { "osascript", standinFolder() + "/osascript" }, { "sips", standinFolder() + "/sips" } })));

    JobLink link(service);
    startLinked();
    ASSERT_TRUE(link.hello()) << errors.constData();

    // Asked through the link itself and not through ask(), because the picture has to be decoded
    // and measured, which the single string of outcome() doesn't allow.
    const auto answer = link.ask("photo", JobKind::messagesAttachment.rawValue, { { "id", "a1" } }, true);
    const auto result = answer ? (*answer)["result"] : std::nullopt;
    ASSERT_TRUE(result && (*result)["image"]) << outcome(answer) << errors.constData();
    EXPECT_EQ(*(*result)["mimeType"]->string(), "image/jpeg");
    EXPECT_EQ(*(*result)["name"]->string(), "photo.jpg");
    EXPECT_EQ((*result)["untrusted"], JSONValue(true));
    const QByteArray jpeg = QByteArray::fromBase64((*result)["image"]->string()->toLatin1());
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF"));
    EXPECT_LT(jpeg.size(), 525000);
    EXPECT_EQ(QImage::fromData(jpeg, "JPEG").size(), QSize(640, 640));
    // Each line holds the side, a space and the size in bytes. Exactly three lines mean that the
    // sides are tried from large to small and that the first result small enough ends the search.
    const QStringList runs = QString::fromUtf8(readFile(standinFolder() + "/sips.log")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(runs.size(), 3) << runs.join('\n').toStdString();
    EXPECT_EQ(runs[0].section(' ', 0, 0), "1600");
    EXPECT_EQ(runs[1].section(' ', 0, 0), "1024");
    EXPECT_EQ(runs[2].section(' ', 0, 0), "640");
    EXPECT_EQ(runs[0].section(' ', 1), runs[1].section(' ', 1)) << "never enlarged";
    EXPECT_GE(runs[1].section(' ', 1).toInt(), 525000) << "the fixture must be too large at 1024";

    const std::string badId = failure("That isn't an attachment id from messages_read.", "failed");
    const std::string outside = failure("That attachment isn't in Messages' attachments folder, so Tandrel won't open it.", "failed");
    // An id is "a" and a number from 1 up with nothing after it, so "a0", "a-1" and "a1x" fail
    // before any lookup. A row without a file name (a9) is answered like a row that doesn't exist
    // (a999). For a7, 262145 / 1024 is 256.001, which is shown as 256 KB, hence the two equal
    // figures in its text. In a10 both the type and the name are NULL, so the type falls back to
    // application/octet-stream and the name comes from the path.
    const struct {
        const char* id;
        std::string answer;
    } cases[] = {
        { "a0", badId }, { "a-1", badId }, { "x5", badId }, { "a1x", badId }, { "", failure("\"id\" is required.", "invalid_input") },
        { "a999", failure("No attachment with that id.", "failed") },
        { "a9", failure("No attachment with that id.", "failed") },
        { "a3", outside }, { "a4", outside }, { "a5", outside },
        { "a6", failure("That attachment isn't on this Mac (it may still be in iCloud). The user can open it in Messages to download it.", "failed") },
        { "a7", failure("That attachment is 256 KB, more than the 256 KB your AI agent can be handed. The user can save it from Messages.", "failed") },
        { "a8", failure("That image could not be opened on this Mac.", "failed") },
        { "a11", failure("That attachment is a pipe, socket or device, not a file, so Tandrel doesn't read it.", "failed") },
        { "a12", failure("That attachment is a pipe, socket or device, not a file, so Tandrel doesn't read it.", "failed") },
        { "a13", failure("That attachment is a folder, not a file, so Tandrel doesn't hand it over.", "failed") },
        { "a10", success({ { "base64", "cGxhaW4=" }, { "mime_type", "application/octet-stream" }, { "name", "plain.txt" },
                     { "bytes", 5 }, { "untrusted", true } }) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(link, JobKind::messagesAttachment, { { "id", c.id } }), c.answer) << c.id << "\n" << errors.constData();

    const auto pdf = link.ask("pdf", JobKind::messagesAttachment.rawValue, { { "id", "a2" } }, true);
    const auto handed = pdf ? (*pdf)["result"] : std::nullopt;
    ASSERT_TRUE(handed && (*handed)["base64"]) << outcome(pdf);
    EXPECT_EQ(QByteArray::fromBase64((*handed)["base64"]->string()->toLatin1()), QByteArray(262144, 'n'));
    EXPECT_EQ(*(*handed)["name"]->string(), "notes.pdf") << "the file's own name when the history has none";
    EXPECT_EQ((*handed)["bytes"], JSONValue(262144));
    EXPECT_EQ(*(*handed)["mime_type"]->string(), "application/pdf");

    // Checked last so that it covers the three conversions of a1 as well as the failed one of a8.
    // Hidden entries count too.
    EXPECT_TRUE(QDir(home.filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << "no converted picture stays behind";
}

// Only plan.txt gets as far as AirDrop itself. The other jobs must be refused for their arguments,
// their file or the Photos switch, so the order of the checks shows in the texts.
TEST_F(MessagesSendEndToEndTest, AirDropFindsTheFileAndSaysThereIsNoAirDropHere)
{
    JobLink link(service);
    startLinked();
    ASSERT_TRUE(link.hello()) << errors.constData();
    const std::string giveOne = failure("Give one “file”, “photo” or “path” to AirDrop.", "failed");
    EXPECT_EQ(ask(link, JobKind::airdropSend, {}), giveOne);
    // A "file" that isn't a string counts as not given, so the number 5 gets the same answer as no
    // arguments at all.
    EXPECT_EQ(ask(link, JobKind::airdropSend, { { "file", 5 } }), giveOne);
    EXPECT_EQ(ask(link, JobKind::airdropSend, { { "file", "Notes/plan.txt" }, { "path", "/x" } }),
        failure("Give only one of “file”, “photo” or “path”.", "failed"));
    EXPECT_EQ(ask(link, JobKind::airdropSend, { { "file", "Notes/missing.txt" } }),
        failure("That iCloud Drive file doesn't exist.", "failed"));
    EXPECT_EQ(ask(link, JobKind::airdropSend, { { "file", "Notes/pipe" } }),
        failure("That iCloud Drive file is a pipe, socket or device, not a file, so Tandrel doesn't read it.", "failed"));
    EXPECT_EQ(ask(link, JobKind::airdropSend, { { "file", "Notes/plan.txt" } }), failure("AirDrop isn't available on this Mac.", "failed"));
    EXPECT_EQ(ask(link, JobKind::airdropSend, { { "photo", "p1" } }),
        failure("Attaching a photo needs Photos turned on in the Tandrel app on this Mac.", "failed"));
}
