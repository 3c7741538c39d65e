/*
 * Checks the sentence that describes a service job, where long values are cut, and how a
 * reminder's repeat rule is worded. describe() chooses the sentence by the job's kind and fills it
 * from the arguments. repeatPhrase() gives a fragment that begins with its own comma, which the
 * reminder sentences take in, or nothing at all. The arguments are mostly written as JSON text, so
 * absent and wrongly typed values are tried beside good ones.
 */
#include "DeviceBridge/Wording/ServiceText.h"

#include "DeviceBridge/Model/Job.h"
#include "support/FakeExecutor.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

Job jobOf(const char* kind, const char* args)
{
    // The parsed object is dereferenced directly, so the text passed in has to be a JSON object.
    return makeJob(QStringLiteral("j"), JobKind(kind), *JSONValue::parse(QByteArrayView(args)).object());
}

QString described(const char* kind, const char* args)
{
    return ServiceText::describe(jobOf(kind, args));
}

QString repeated(const QString& text, int times)
{
    return text.repeated(times);
}

// Ten speakers "S0" to "S9".
QByteArray tenSpeakers()
{
    // Ten is two more than the sentence names: it stops after “S7”, with no ellipsis to show that
    // others were left out.
    QByteArray json = R"({"speakers":[)";
    for (int i = 0; i < 10; ++i)
        json += (i ? "," : "") + QByteArray(R"({"name":"S)") + QByteArray::number(i) + "\"}";
    return json + "]}";
}

TEST(ServiceText, DescribesEveryServiceKind)
{
    // Values are matched strictly. JSON false marks a reminder not done, but the text "false"
    // reads as done. The mode "replace" replaces a file, while "Replace" is worded as saving a new
    // one.
    const struct {
        // A kind without wording of its own, such as reminders.list, falls back to its raw name in
        // “Run …”, so there is still a line to show.
        const char* kind;
        // Holds the bytes itself, because one row's JSON is built at run time by tenSpeakers() and
        // has to outlive that call.
        QByteArray args;
        // An absent value either switches to general words, as in "AirDrop a file", or leaves its
        // place empty. The double space in "Add the reminder  to Shopping" is therefore part of
        // the expected text. List entries of the wrong type are skipped before counting, so the
        // ids "a", "b" and 3 make 2 photos. Twelve keys are named, and a thirteenth turns into an
        // ellipsis.
        QString line;
    } cases[] = {
        { "reminders.create", R"({"title":"Milk","list":"Shopping"})", "Add the reminder “Milk” to Shopping" },
        { "reminders.create", R"({"list":"Shopping"})", "Add the reminder  to Shopping" },
        { "reminders.create", R"({"title":"Bins","repeat":{"frequency":"weekly","days":["tuesday"]}})",
            "Add the reminder “Bins”, repeating every week on Tuesday" },
        { "reminders.update", R"({"title":"Call"})", "Change a reminder to “Call”" },
        { "reminders.update", R"({"repeat":{"frequency":"none"}})", "Change a reminder, no longer repeating" },
        { "reminders.update", R"({"repeat":{"frequency":"fortnightly"}})", "Change a reminder" },
        { "reminders.complete", R"({"complete":false})", "Mark a reminder not done" },
        { "reminders.complete", R"({"complete":"false"})", "Mark a reminder done" },
        { "reminders.complete", R"({})", "Mark a reminder done" },
        { "reminders.delete", R"({})", "Delete a reminder" },
        { "notes.create", R"({"title":"Ideas"})", "Create the note “Ideas”" },
        { "notes.create", R"({})", "Create the note" },
        { "notes.update", R"({"title":"Ideas"})", "Replace the text of a note (“Ideas”)" },
        { "notes.update", R"({})", "Replace the text of a note" },
        { "notes.delete", R"({})", "Delete a note" },
        { "drive.write", R"({"path":"a/b.txt","mode":"replace"})", "Replace the iCloud Drive file “a/b.txt”" },
        { "drive.write", R"({"path":"a/b.txt","mode":"Replace"})", "Save a new iCloud Drive file “a/b.txt”" },
        { "drive.write", R"({})", "Save a new iCloud Drive file " },
        { "drive.mkdir", R"({"path":"Docs"})", "Create the iCloud Drive folder “Docs”" },
        { "drive.move", R"({"from":"a","to":"b"})", "Move “a” to “b” in iCloud Drive" },
        { "drive.trash", R"({"path":"a"})", "Delete “a” from iCloud Drive (to Recently Deleted)" },
        { "photos.save", R"({"album":"Trips"})", "Save an image to Photos in “Trips”" },
        { "photos.save", R"({})", "Save an image to Photos" },
        { "photos.album_create", R"({"name":"Trips"})", "Create the album “Trips”" },
        { "photos.album_add", R"({"ids":["a","b",3],"album":"Trips"})", "Add 2 photo(s) to “Trips”" },
        { "photos.album_add", R"({"album":"Trips"})", "Add 0 photo(s) to “Trips”" },
        { "photos.delete", R"({"ids":["a"]})", "Delete 1 photo(s) (to Recently Deleted)" },
        { "messages.send", R"({"to":"Ann","text":"Hi"})", "Send to Ann (iMessage, a new conversation): “Hi”" },
        { "music.set_speakers", R"({"speakers":[{"name":"Kitchen"},"x",{"id":1},{"name":"Den"}],"keep_others":true})",
            "Play music on “Kitchen”, “Den” too" },
        { "music.set_speakers", tenSpeakers(), "Play music on “S0”, “S1”, “S2”, “S3”, “S4”, “S5”, “S6”, “S7”" },
        { "music.set_speakers", R"({"speakers":[]})", "Play music on other speakers" },
        { "music.set_speakers", R"({"speakers":[{"name":1}],"keep_others":"true"})", "Play music on other speakers" },
        { "airdrop.send", R"({"path":"/tmp/a.pdf"})",
            "AirDrop the file “/tmp/a.pdf” on this Mac. You pick the nearby device in the AirDrop window." },
        { "airdrop.send", R"({})", "AirDrop a file. You pick the nearby device in the AirDrop window." },
        { "appletv.pair", R"({"code":"1234","device":"Den"})", "Finish pairing with the Apple TV “Den”" },
        { "appletv.pair", R"({"code":1234})", "Start pairing with the Apple TV (it shows a code)" },
        { "appletv.open", R"({"url":"https://x.test","app":"TV"})", "Open the link https://x.test on the Apple TV" },
        { "appletv.open", R"({"app":"Music","device":"Den"})", "Open the app “Music” on the Apple TV “Den”" },
        { "appletv.open", R"({})", "Open an app on the Apple TV" },
        { "appletv.keys", R"({"keys":["select","volume_up",7]})", "Press select, volume up on the Apple TV" },
        { "appletv.keys", R"({"keys":["a","b","c","d","e","f","g","h","i","j","k","l","m"]})",
            "Press a, b, c, d, e, f, g, h, i, j, k, l… on the Apple TV" },
        { "appletv.keys", R"({"keys":[]})", "Press  on the Apple TV" },
        { "appletv.status", R"({"device":"Den"})", "Check whether the Apple TV “Den” is on" },
        { "appletv.apps", R"({})", "List the apps on the Apple TV" },
        { "appletv.list", R"({"device":"Den"})", "Look for Apple TVs on this network" },
        { "reminders.list", R"({})", "Run “reminders.list”" },
        { "music.play", R"({})", "Run “music.play”" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(described(row.kind, row.args.constData()), row.line) << row.kind << " " << row.args.constData();
}

TEST(ServiceText, CutsValuesInUserPerceivedCharacters)
{
    // "é" as e and a combining accent, and a flag: each one character of two or four code units.
    const QString accented = QStringLiteral("e\u0301");
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    // 79 accented letters and one flag are 80 characters to a reader but 79 × 2 + 4 = 162 code
    // units. The cut at 80 has to keep the flag whole and drop "tail"; counting code units would
    // stop after 40 letters.
    const QString title = repeated(accented, 79) + flag + QStringLiteral("tail");
    Job job = jobOf("notes.update", "{}");
    // Set after parsing, so the title needs no escaping as JSON text.
    job.args[QStringLiteral("title")] = title;
    EXPECT_EQ(ServiceText::describe(job),
        QStringLiteral("Replace the text of a note (“") + repeated(accented, 79) + flag + QStringLiteral("”)"));

    job = jobOf("reminders.create", "{}");
    // Far longer than the limits on titles and links, to show that no such limit applies to a list
    // name.
    const QString longList = repeated(QStringLiteral("L"), 300);
    job.args[QStringLiteral("list")] = longList;
    EXPECT_EQ(ServiceText::describe(job), QStringLiteral("Add the reminder  to ") + longList) << "list names are whole";

    job = jobOf("appletv.open", "{}");
    // One past the limit for a link, which is cut to 200 characters without an ellipsis.
    job.args[QStringLiteral("url")] = repeated(QStringLiteral("u"), 201);
    EXPECT_EQ(ServiceText::describe(job),
        QStringLiteral("Open the link ") + repeated(QStringLiteral("u"), 200) + QStringLiteral(" on the Apple TV"));
}

TEST(ServiceText, WordsTheRepeatRule)
{
    // Days are put in week order, so wednesday and monday come out as "Monday, Wednesday". Without
    // an interval the phrase says "every day", and with an interval of 3 it says "every 3 months".
    // A count alone adds "5 times", but when an end date stands beside it neither is mentioned.
    const struct {
        const char* args;
        // Empty when there is no rule or when the rule is text instead of an object. "None" works
        // as well as "none", and a count beside it is ignored.
        QString phrase;
    } cases[] = {
        { R"({"repeat":{"frequency":"weekly","interval":2,"days":["wednesday","monday"],"count":5}})",
            ", repeating every 2 weeks on Monday, Wednesday, 5 times" },
        { R"({"repeat":{"frequency":"daily"}})", ", repeating every day" },
        { R"({"repeat":{"frequency":"monthly","interval":3,"until":"2026-01-01","count":2}})", ", repeating every 3 months" },
        { R"({"repeat":{"frequency":"yearly","days":["sunday"],"positions":[1]}})", ", repeating every year on Sunday" },
        { R"({"repeat":{"frequency":"None","count":4}})", ", no longer repeating" },
        { R"({"repeat":"weekly"})", "" },
        { R"({})", "" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(ServiceText::repeatPhrase(*JSONValue::parse(QByteArrayView(row.args)).object()), row.phrase) << row.args;
}

} // namespace
