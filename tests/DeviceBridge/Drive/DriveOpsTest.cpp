/*
 * Checks the file operations of DriveOps on real temporary folders: path rules, listing, chunked
 * reads, writes, moves, trashing and cloud downloads. Each operation first resolves its path
 * inside the root, and a hook called after each resolve lets tests act between that check and the
 * use of the file. A refused request arrives as ExecutorError, a failing system call as
 * FileSystemError, and the tests keep the two apart. Later tests look at what remains after a
 * power cut, a read-only mount or a killed process.
 */
#include "DeviceBridge/Drive/DriveOps.h"

#include "DeviceBridge/Drive/DesktopTrash.h"
#include "DeviceBridge/Drive/NoReplaceMove.h"
#include "DeviceBridge/Files/FileSystemError.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "TestFiles.h"
#include "support/Await.h"
#include "support/PowerCut.h"
#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tandrel {
namespace {

class DriveOpsTest : public testing::Test {
protected:
    QString at(const QString& relative) const { return root.path() + u'/' + relative; }

    void makeFile(const QString& relative, const QByteArray& bytes = "x") const { test::makeFile(at(relative), bytes); }

    // ASSERT macros return from the function they stand in, so this has to be void. A failure ends
    // the helper, not the test that called it.
    void makeFolder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(at(relative))); }

    QByteArray contents(const QString& relative) const { return test::contents(at(relative)); }

    // The message of the refusal the call throws, or a note that it threw none.
    template<typename Call>
    static QString refusal(Call&& call)
    {
        // A FileSystemError is not caught, so a call that fails in the system where a refusal was
        // expected ends the test instead of passing as one.
        try {
            call();
        } catch (const ExecutorError& error) {
            // Every refusal checked through this helper must carry the general code; the more
            // specific ones belong to the executor's argument checks.
            EXPECT_EQ(error.code(), ErrorCode::failed);
            return error.message();
        }
        return QStringLiteral("(no refusal)");
    }

    JSONValue read(const QString& path, qint64 offset = 0, std::optional<qint64> maxBytes = std::nullopt) const
    {
        return awaitTask(ops.read(path, offset, maxBytes));
    }

    static QStringList names(const JSONValue& listing)
    {
        QStringList result;
        // Presumes that the listing has an entries array and each entry a name; the pointers are
        // followed without a check.
        for (const JSONValue& entry : *(*listing.find(QStringLiteral("entries"))).array())
            result.append(*(*entry.find(QStringLiteral("name"))).string());
        return result;
    }

    QTemporaryDir root;
    QTemporaryDir outside;
    // Filled by the trash function below, which only records the path: in tests of this fixture
    // the item itself stays on disk.
    QStringList trashed;
    // Declared last because it uses root and its trash function fills trashed.
    DriveOps ops { root.path(), [this](const FolderItem& item) { trashed.append(item.path); } };
};

TEST_F(DriveOpsTest, RefusesPathsThatClimbOutOrNameSecrets)
{
    // A single dot is refused like two, with the same message. The secret names are matched on any
    // part of the path and whatever their case, so "Work/.SSH/config" fails on its middle part,
    // and the message repeats the spelling that was asked for. None of these files exists, so the
    // name alone decides.
    const struct {
        const char* path;
        QString message;
    } cases[] = {
        { "a/../b", QStringLiteral("Paths stay inside iCloud Drive: “..” isn't allowed.") },
        { "./a", QStringLiteral("Paths stay inside iCloud Drive: “..” isn't allowed.") },
        { "a/.", QStringLiteral("Paths stay inside iCloud Drive: “..” isn't allowed.") },
        { "Work/.SSH/config", QStringLiteral("“.SSH” holds keys or passwords, so Tandrel never opens it.") },
        { "ID_RSA", QStringLiteral("“ID_RSA” holds keys or passwords, so Tandrel never opens it.") },
        { "backup.P12", QStringLiteral("“backup.P12” holds keys or passwords, so Tandrel never opens it.") },
        { "app/.env.local", QStringLiteral("“.env.local” holds keys or passwords, so Tandrel never opens it.") },
        { "Keychains/login.db", QStringLiteral("“Keychains” holds keys or passwords, so Tandrel never opens it.") },
    };
    for (const auto& row : cases)
        EXPECT_EQ(refusal([&] { ops.resolve(QString::fromUtf8(row.path)); }), row.message) << row.path;
    EXPECT_EQ(refusal([&] { ops.resolve(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")); }),
        QStringLiteral("That path isn't valid."));
}

TEST_F(DriveOpsTest, ResolvesEveryOtherPathInsideTheRoot)
{
    // Resolved paths come back in canonical form, and the temporary folder may itself be reached
    // through a link, so expected values start from its canonical path.
    const QString top = QDir(root.path()).canonicalPath();
    EXPECT_EQ(ops.resolve(QString()), top);
    EXPECT_EQ(ops.resolve(QStringLiteral("/")), top);
    // A leading slash means the top of the drive, not of the file system: this names an item
    // "etc/passwd" within the root.
    EXPECT_EQ(ops.resolve(QStringLiteral("/etc/passwd")), top + QStringLiteral("/etc/passwd"));
    EXPECT_EQ(ops.resolve(QStringLiteral("a//b/")), top + QStringLiteral("/a/b"));
    // Three dots are an ordinary name; just one and two have a meaning.
    EXPECT_EQ(ops.resolve(QStringLiteral(".../x")), top + QStringLiteral("/.../x"));
}

TEST_F(DriveOpsTest, FollowsLinksOnlyWhileTheyStayInside)
{
    makeFile(QStringLiteral("Docs/a.txt"));
    makeFile(QStringLiteral("Keys/server.pem"));
    const QString top = QDir(root.path()).canonicalPath();
    ASSERT_TRUE(QFile::link(at(QStringLiteral("Docs")), at(QStringLiteral("Shortcut"))));
    ASSERT_TRUE(QFile::link(outside.path(), at(QStringLiteral("Away"))));
    // The target doesn't exist, so asking whether the file is there isn't enough: a write through
    // such a link would create the file outside.
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/missing/file"), at(QStringLiteral("Dangling"))));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("Keys/server.pem")), at(QStringLiteral("notes.txt"))));

    EXPECT_EQ(ops.resolve(QStringLiteral("Shortcut/a.txt")), top + QStringLiteral("/Docs/a.txt"));
    // The last part may be absent, as for a new file, while the folders before it are still
    // followed to where they really are.
    EXPECT_EQ(ops.resolve(QStringLiteral("Shortcut/new.txt")), top + QStringLiteral("/Docs/new.txt"));
    const QString outsideMessage = QStringLiteral("That path leads outside iCloud Drive.");
    EXPECT_EQ(refusal([&] { ops.resolve(QStringLiteral("Away")); }), outsideMessage);
    EXPECT_EQ(refusal([&] { ops.resolve(QStringLiteral("Away/new.txt")); }), outsideMessage);
    EXPECT_EQ(refusal([&] { ops.resolve(QStringLiteral("Dangling")); }), outsideMessage);
    EXPECT_EQ(refusal([&] { ops.write(QStringLiteral("Dangling"), "x", DriveOps::WriteMode::create); }), outsideMessage);
    // A link to a key file inside the root is refused under the name on disk.
    EXPECT_EQ(refusal([&] { ops.resolve(QStringLiteral("notes.txt")); }),
        QStringLiteral("“server.pem” holds keys or passwords, so Tandrel never opens it."));
}

TEST_F(DriveOpsTest, GivesPathsRelativeToTheRoot)
{
    const QString top = QDir(root.path()).canonicalPath();
    EXPECT_EQ(ops.relative(top + QStringLiteral("/Docs/a.txt")), QStringLiteral("Docs/a.txt"));
    EXPECT_EQ(ops.relative(top + QStringLiteral("//Docs")), QStringLiteral("Docs"));
    EXPECT_EQ(ops.relative(top), QString());
    // Shares the root's path as text but is a different folder beside it, so comparing prefixes
    // must stop at a slash.
    EXPECT_EQ(ops.relative(top + QStringLiteral("-other/a")), QString());
    // A path outside gives an empty string, the same answer as the top itself.
    EXPECT_EQ(ops.relative(QStringLiteral("/etc/passwd")), QString());
}

TEST_F(DriveOpsTest, ListsAFolderInFinderOrder)
{
    // Of these ten files four are left out: .DS_Store, the key files id_rsa and b.pem, and the
    // placeholder .id_rsa.icloud, judged by the name it stands for. ".Report.pdf.icloud" is shown
    // as Report.pdf, while notes.icloud lacks the leading dot and is a plain file. With the folder
    // that leaves seven entries.
    for (const char* name : { "file10", "file2", "File1", ".DS_Store", ".Report.pdf.icloud", "notes.icloud", ".id_rsa.icloud",
             "id_rsa", "b.pem", "Zeta" })
        makeFile(QString::fromUtf8(name), "12345");
    makeFolder(QStringLiteral("Photos"));

    // A placeholder sorts by its name on disk, whose leading dot comes before every letter.
    const JSONValue listing = ops.list(QString());
    EXPECT_EQ(names(listing), QStringList({ "Report.pdf", "File1", "file2", "file10", "notes.icloud", "Photos", "Zeta" }));
    EXPECT_EQ(listing[QStringLiteral("truncated")], JSONValue(false));
    EXPECT_EQ(listing[QStringLiteral("path")], JSONValue(QString()));

    const JSONArray entries = *listing[QStringLiteral("entries")]->array();
    const JSONValue& file = entries[1];
    EXPECT_EQ(file[QStringLiteral("path")], JSONValue("File1"));
    EXPECT_EQ(file[QStringLiteral("kind")], JSONValue("file"));
    EXPECT_EQ(file[QStringLiteral("size")], JSONValue(5));
    // Looking up a key that isn't there gives an empty optional: the mark is left out for a local
    // file, not set to false.
    EXPECT_FALSE(file[QStringLiteral("inCloudOnly")]);
    const QString modified = *file[QStringLiteral("modified")]->string();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")).match(modified).hasMatch()) << modified.toStdString();

    const JSONValue& folder = entries[5];
    EXPECT_EQ(folder[QStringLiteral("kind")], JSONValue("folder"));
    EXPECT_FALSE(folder[QStringLiteral("size")]);

    const JSONValue& placeholder = entries[0];
    EXPECT_EQ(placeholder[QStringLiteral("path")], JSONValue("Report.pdf"));
    EXPECT_EQ(placeholder[QStringLiteral("inCloudOnly")], JSONValue(true));
    // The five bytes on disk belong to the placeholder, so they are not given as the file's size.
    EXPECT_FALSE(placeholder[QStringLiteral("size")]);

    // Hidden from listings, still readable by name.
    EXPECT_EQ(read(QStringLiteral(".DS_Store"))[QStringLiteral("text")], JSONValue("12345"));
}

TEST(DriveOrderTest, SortsInThePersonsLocale)
{
    // Holds the default of this moment. The default locale is shared by the whole process, so it
    // is put back at the end for the tests that follow.
    const QLocale saved;
    // Asks for the collator on each call, so that every comparison uses the locale set just before
    // it.
    const auto before = [](const QString& a, const QString& b) { return DriveOps::finderCollator().compare(a, b) < 0; };
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(before(QStringLiteral("file2"), QStringLiteral("File10")));
    // "ä" has a higher code than "z", so comparing plain character codes would fail here even with
    // the C locale.
    EXPECT_TRUE(before(QStringLiteral("äpple"), QStringLiteral("zeta")));
    // Swedish puts "ä" after "z".
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_TRUE(before(QStringLiteral("zeta"), QStringLiteral("äpple")));
    EXPECT_TRUE(before(QStringLiteral("file2"), QStringLiteral("File10")));
    QLocale::setDefault(saved);
}

TEST_F(DriveOpsTest, ListsASubfolderWithItsPathInEachEntry)
{
    makeFile(QStringLiteral("Work/Plans/a.txt"));
    // The folder's path is given back just as it was asked, slashes and all, but the entries'
    // paths are always tidied.
    for (const char* path : { "Work/Plans", "/Work/Plans/", "Work/Plans//" }) {
        const JSONValue listing = ops.list(QString::fromUtf8(path));
        EXPECT_EQ(listing[QStringLiteral("path")], JSONValue(path));
        EXPECT_EQ((*listing[QStringLiteral("entries")]->array())[0][QStringLiteral("path")], JSONValue("Work/Plans/a.txt")) << path;
    }
    EXPECT_EQ(refusal([&] { ops.list(QStringLiteral("Nope")); }), QStringLiteral("No such folder in iCloud Drive: “Nope”."));
    EXPECT_EQ(refusal([&] { ops.list(QStringLiteral("Work/Plans/a.txt")); }),
        QStringLiteral("“Work/Plans/a.txt” is a file. Use drive_read to open it."));
}

TEST_F(DriveOpsTest, ListsAtMostFiveHundredEntries)
{
    makeFolder(QStringLiteral("Many"));
    // Exactly 500 items are still a whole listing; the one added later makes it a cut one.
    for (int i = 1; i <= 500; ++i)
        makeFile(QStringLiteral("Many/item%1").arg(i));
    JSONValue listing = ops.list(QStringLiteral("Many"));
    EXPECT_EQ(listing[QStringLiteral("truncated")], JSONValue(false));
    EXPECT_EQ(names(listing).size(), 500);

    makeFile(QStringLiteral("Many/item501"));
    listing = ops.list(QStringLiteral("Many"));
    EXPECT_EQ(listing[QStringLiteral("truncated")], JSONValue(true));
    const QStringList shown = names(listing);
    ASSERT_EQ(shown.size(), 500);
    EXPECT_EQ(shown.first(), QStringLiteral("item1"));
    // Sorting comes before the cut and counts numbers by value, so item501 is the one dropped.
    // Sorted letter by letter, item99 would come last.
    EXPECT_EQ(shown.last(), QStringLiteral("item500"));
}

TEST_F(DriveOpsTest, ReadsAFileInChunks)
{
    // More than one chunk: a read without a count gives 262144 bytes, and the second one the 37856
    // that are left.
    QByteArray text(300000, 'a');
    makeFile(QStringLiteral("big.txt"), text);
    JSONValue chunk = read(QStringLiteral("big.txt"));
    EXPECT_EQ(chunk[QStringLiteral("size")], JSONValue(300000));
    EXPECT_EQ(chunk[QStringLiteral("bytes")], JSONValue(262144));
    EXPECT_EQ(chunk[QStringLiteral("more")], JSONValue(true));
    EXPECT_EQ(chunk[QStringLiteral("text")]->string()->size(), 262144);

    chunk = read(QStringLiteral("big.txt"), 262144);
    EXPECT_EQ(chunk[QStringLiteral("bytes")], JSONValue(300000 - 262144));
    EXPECT_EQ(chunk[QStringLiteral("more")], JSONValue(false));

    // Starting past the end is no error: it gives an empty text and says that nothing more
    // follows, so a caller that reads on in a loop stops.
    chunk = read(QStringLiteral("big.txt"), 400000);
    EXPECT_EQ(chunk[QStringLiteral("bytes")], JSONValue(0));
    EXPECT_EQ(chunk[QStringLiteral("more")], JSONValue(false));
    EXPECT_EQ(chunk[QStringLiteral("text")], JSONValue(QString()));

    makeFile(QStringLiteral("short.txt"), "0123456789");
    // Out-of-range values are brought into range, not refused. An offset of -10 is reported as 0,
    // so the caller learns where the text really starts, and a huge count at offset 8 gives the
    // two bytes left, "89".
    const struct {
        const char* name;
        qint64 offset;
        std::optional<qint64> maxBytes;
        double reportedOffset;
        const char* text;
    } cases[] = {
        { "offset below zero reads from the start", -10, 4, 0, "0123" },
        { "a small count", 3, 4, 3, "3456" },
        { "a count of zero reads nothing", 0, 0, 0, "" },
        { "a negative count reads nothing", 0, -5, 0, "" },
        { "a huge count is capped", 8, 1LL << 40, 8, "89" },
    };
    for (const auto& row : cases) {
        chunk = read(QStringLiteral("short.txt"), row.offset, row.maxBytes);
        EXPECT_EQ(chunk[QStringLiteral("offset")], JSONValue(row.reportedOffset)) << row.name;
        EXPECT_EQ(chunk[QStringLiteral("text")], JSONValue(row.text)) << row.name;
    }
}

TEST_F(DriveOpsTest, ReadsBytesThatAreNotTextAsBase64)
{
    // 262143 letters and a two-byte "é" make 262145 bytes, so the first chunk ends between the two
    // bytes of "é". That half character is not valid UTF-8, and the whole chunk goes as Base64.
    QByteArray split(262143, 'a');
    split += "\xC3\xA9"; // "é" across the end of the first chunk
    makeFile(QStringLiteral("split.txt"), split);
    JSONValue chunk = read(QStringLiteral("split.txt"));
    EXPECT_FALSE(chunk[QStringLiteral("text")]);
    EXPECT_EQ(chunk[QStringLiteral("base64")], JSONValue(QString::fromLatin1(split.left(262144).toBase64())));
    // Starting one byte earlier than the chunk's end brings both bytes together, and the same file
    // reads as text.
    EXPECT_EQ(read(QStringLiteral("split.txt"), 262143)[QStringLiteral("text")], JSONValue(u"é"));

    makeFile(QStringLiteral("nul.bin"), QByteArray("a\0b", 3));
    EXPECT_EQ(read(QStringLiteral("nul.bin"))[QStringLiteral("base64")], JSONValue("YQBi"));

    // One odd byte anywhere in a long ASCII chunk, in the bulk or in the last few bytes: NUL and a
    // stray byte from 0x80 go as Base64, DEL and a control character stay text.
    for (const qsizetype at : { 0, 31, 32, 4099, 5000 }) {
        for (const char odd : { '\0', '\x80', '\xFF', '\x7F', '\x01' }) {
            QByteArray bytes(5001, 'a');
            bytes[at] = odd;
            makeFile(QStringLiteral("odd.bin"), bytes);
            chunk = read(QStringLiteral("odd.bin"));
            const bool text = odd == '\x7F' || odd == '\x01';
            // An absent key equals nullopt, so these two checks also prove that an answer has
            // either text or base64 and not both.
            EXPECT_EQ(chunk[QStringLiteral("text")], text ? std::optional(JSONValue(QString::fromLatin1(bytes))) : std::nullopt)
                << "byte " << int(static_cast<unsigned char>(odd)) << " at " << at;
            EXPECT_EQ(chunk[QStringLiteral("base64")], text ? std::nullopt : std::optional(JSONValue(QString::fromLatin1(bytes.toBase64()))))
                << "byte " << int(static_cast<unsigned char>(odd)) << " at " << at;
        }
    }

    makeFolder(QStringLiteral("Folder"));
    EXPECT_EQ(refusal([&] { read(QStringLiteral("Folder")); }), QStringLiteral("“Folder” is a folder. Use drive_list to see what's in it."));
    EXPECT_EQ(refusal([&] { read(QStringLiteral("none.txt")); }), QStringLiteral("No such file in iCloud Drive: “none.txt”."));
}

TEST_F(DriveOpsTest, WritesUpToFourHundredKilobytes)
{
    // 400 times 1024 is 409600, and that size itself is still accepted.
    EXPECT_EQ(ops.write(QStringLiteral("full.bin"), QByteArray(409600, 'x'), DriveOps::WriteMode::create),
        JSONValue::object({ { "path", "full.bin" }, { "bytes", 409600 }, { "saved", true } }));
    EXPECT_EQ(contents(QStringLiteral("full.bin")).size(), 409600);
    // The path would be refused too, but the message is about the size, so the size is checked
    // before the path.
    EXPECT_EQ(refusal([&] { ops.write(QStringLiteral("../over.bin"), QByteArray(409601, 'x'), DriveOps::WriteMode::create); }),
        QStringLiteral("That file is larger than 400 KB."));
}

TEST_F(DriveOpsTest, CreatesAndReplacesAsAsked)
{
    makeFile(QStringLiteral("old.txt"), "old");
    // Mode 0640 differs from the usual one for new files, so it shows whether a replacement keeps
    // the permissions of the file it replaces.
    ASSERT_EQ(::chmod(QFile::encodeName(at(QStringLiteral("old.txt"))).constData(), 0640), 0);
    makeFolder(QStringLiteral("Folder"));
    using Mode = DriveOps::WriteMode;
    // Create and replace never turn into each other: replace needs an existing file, create a free
    // name. In the last row the parent is a file, which counts as a folder that doesn't exist.
    const struct {
        const char* path;
        Mode mode;
        QString message;
    } refusals[] = {
        { "/", Mode::create, QStringLiteral("Give a file name.") },
        { "Folder", Mode::replace, QStringLiteral("“Folder” is a folder.") },
        { "new.txt", Mode::replace, QStringLiteral("“new.txt” doesn't exist. Use drive_upload to save a new file.") },
        { "old.txt", Mode::create, QStringLiteral("“old.txt” already exists. Nothing was changed.") },
        { "Notes/new.txt", Mode::create, QStringLiteral("The folder for “Notes/new.txt” doesn't exist. Create it first.") },
        { "old.txt/new.txt", Mode::create, QStringLiteral("The folder for “old.txt/new.txt” doesn't exist. Create it first.") },
    };
    for (const auto& row : refusals)
        EXPECT_EQ(refusal([&] { ops.write(QString::fromUtf8(row.path), "new", row.mode); }), row.message) << row.path;
    EXPECT_EQ(contents(QStringLiteral("old.txt")), "old");

    ops.write(QStringLiteral("new.txt"), "", Mode::create);
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("new.txt"))));
    ops.write(QStringLiteral("Folder/inner.txt"), "inner", Mode::create);
    EXPECT_EQ(contents(QStringLiteral("Folder/inner.txt")), "inner");

    ops.write(QStringLiteral("old.txt"), "replaced", Mode::replace);
    EXPECT_EQ(contents(QStringLiteral("old.txt")), "replaced");
    // The mask drops the separate owner bits that Qt reports beside those for the user. What is
    // left is 0640: read and write for the user, read for the group.
    EXPECT_EQ(QFileInfo(at(QStringLiteral("old.txt"))).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(DriveOpsTest, MakesFolders)
{
    EXPECT_EQ(ops.mkdir(QStringLiteral("A")), JSONValue::object({ { "path", "A" }, { "created", true } }));
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("A"))).isDir());
    EXPECT_EQ(refusal([&] { ops.mkdir(QString()); }), QStringLiteral("Give a folder name."));
    EXPECT_EQ(refusal([&] { ops.mkdir(QStringLiteral("A")); }), QStringLiteral("“A” already exists."));
    // The parent X doesn't exist. Unlike the refusals above, this comes from the file system as a
    // FileSystemError, and X must not be made along the way.
    EXPECT_THROW(ops.mkdir(QStringLiteral("X/Y")), FileSystemError);
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("X"))));
}

TEST_F(DriveOpsTest, MovesWithoutOverwriting)
{
    makeFile(QStringLiteral("Docs/Old/a.txt"), "a");
    makeFile(QStringLiteral("b.txt"), "b");
    // The row for moving Docs into itself has an existing parent, Docs/Old, and a free name, so
    // nothing but the check for a folder inside itself can stop it.
    const struct {
        const char* from;
        const char* to;
        QString message;
    } refusals[] = {
        { "", "x", QStringLiteral("The top of iCloud Drive can't be moved.") },
        { "b.txt", "/", QStringLiteral("The top of iCloud Drive can't be moved.") },
        { "none.txt", "x", QStringLiteral("No such item in iCloud Drive: “none.txt”.") },
        { "Docs", "Docs/Old/Docs", QStringLiteral("A folder can't be moved into itself.") },
        { "Docs/Old/a.txt", "b.txt", QStringLiteral("“b.txt” already exists. Nothing was moved.") },
        { "b.txt", "Later/b.txt", QStringLiteral("The folder for “Later/b.txt” doesn't exist.") },
    };
    for (const auto& row : refusals)
        EXPECT_EQ(refusal([&] { ops.move(QString::fromUtf8(row.from), QString::fromUtf8(row.to)); }), row.message) << row.from;
    // Two of the refused moves named b.txt as their source and one as its target, so its content
    // shows that none of them went ahead.
    EXPECT_EQ(contents(QStringLiteral("b.txt")), "b");

    EXPECT_EQ(ops.move(QStringLiteral("Docs"), QStringLiteral("Docs2")),
        JSONValue::object({ { "from", "Docs" }, { "to", "Docs2" }, { "moved", true } }));
    EXPECT_EQ(contents(QStringLiteral("Docs2/Old/a.txt")), "a");
    ops.move(QStringLiteral("b.txt"), QStringLiteral("Docs2/Old/c.txt"));
    EXPECT_EQ(contents(QStringLiteral("Docs2/Old/c.txt")), "b");
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("b.txt"))));
}

TEST_F(DriveOpsTest, TrashesThroughTheTrashFunction)
{
    makeFile(QStringLiteral("Docs/a.txt"));
    EXPECT_EQ(ops.trashItem(QStringLiteral("Docs/a.txt")),
        JSONValue::object({ { "path", "Docs/a.txt" }, { "movedToRecentlyDeleted", true } }));
    // The function gets the full canonical path, while the answer keeps the path as it was asked.
    EXPECT_EQ(trashed, QStringList { QDir(root.path()).canonicalPath() + QStringLiteral("/Docs/a.txt") });
    EXPECT_EQ(refusal([&] { ops.trashItem(QStringLiteral("/")); }), QStringLiteral("The top of iCloud Drive can't be deleted."));
    EXPECT_EQ(refusal([&] { ops.trashItem(QStringLiteral("gone")); }), QStringLiteral("No such item in iCloud Drive: “gone”."));
    // Neither refused call reached the trash function.
    EXPECT_EQ(trashed.size(), 1);
}

// An item whose newest version arrives after a given number of looks.
class FakeCloudItem : public CloudItemStatus {
public:
    bool cloud = true;
    int currentAfter = 0; // looks before it is current; -1: never
    bool unreadable = false;
    bool failStart = false;
    mutable int looks = 0;
    mutable int starts = 0;

    bool isCloudItem(const QString&) const override { return cloud; }
    std::optional<bool> isCurrent(const QString&) const override
    {
        // Looks are numbered from 0: with currentAfter at 3, looks 0 to 2 say no and look 3 says
        // yes. An unreadable look is counted too.
        const int look = looks++;
        if (unreadable)
            return std::nullopt;
        return currentAfter >= 0 && look >= currentAfter;
    }
    void startDownloading(const QString&) const override
    {
        // Counted before a failure is thrown, so a failed start counts as a start.
        ++starts;
        if (failStart)
            throw FileSystemError(QStringLiteral("Couldn't download"), QStringLiteral("a.txt"), EIO);
    }
};

TEST(DriveDownloadTest, WaitsUntilTheNewestVersionIsHere)
{
    // Each row gives the expected number of starts and pauses. An item current after three looks
    // is looked at, started once and then looked at again after each pause, which makes three
    // pauses. One that never becomes current gives up after sixty. The unreadable row sets
    // currentAfter to 0, so it would return at once if "unknown" were taken for "current".
    struct Row {
        const char* name;
        bool cloud;
        int currentAfter;
        bool unreadable;
        int starts;
        int pauses;
        bool stillDownloading;
    } rows[] = {
        { "a local item returns at once", false, -1, false, 0, 0, false },
        { "a current item needs no download", true, 0, false, 0, 0, false },
        { "an item current after three pauses", true, 3, false, 1, 3, false },
        { "never current: sixty checks", true, -1, false, 1, 60, true },
        { "an unreadable status never counts as current", true, 0, true, 1, 60, true },
    };
    for (const Row& row : rows) {
        // A new item for each row, since its counts are never set back.
        auto item = std::make_shared<FakeCloudItem>();
        item->cloud = row.cloud;
        item->currentAfter = row.currentAfter;
        item->unreadable = row.unreadable;
        int pauses = 0;
        // Counts and returns without waiting, so sixty rounds take no time.
        const DriveOps::Pause pause = [&pauses]() -> QCoro::Task<void> {
            ++pauses;
            co_return;
        };
        bool stillDownloading = false;
        try {
            awaitTask(DriveOps::download(QStringLiteral("/x/a.txt"), item, pause));
        } catch (const ExecutorError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("The file is still downloading from iCloud. Try again in a minute.")) << row.name;
            stillDownloading = true;
        }
        EXPECT_EQ(item->starts, row.starts) << row.name;
        EXPECT_EQ(pauses, row.pauses) << row.name;
        EXPECT_EQ(stillDownloading, row.stillDownloading) << row.name;
    }
}

TEST(DriveDownloadTest, PassesOnFailuresAndCancellation)
{
    auto item = std::make_shared<FakeCloudItem>();
    item->currentAfter = -1;
    item->failStart = true;
    const DriveOps::Pause none = []() -> QCoro::Task<void> { co_return; };
    // The failure to start is passed on as it is and not turned into the message about a download
    // still going on.
    EXPECT_THROW(awaitTask(DriveOps::download(QStringLiteral("/x/a.txt"), item, none)), FileSystemError);

    item->failStart = false;
    // Not derived from any exception class, so it can match no handler written for the known error
    // types.
    struct Cancelled { };
    const DriveOps::Pause cancelled = []() -> QCoro::Task<void> {
        throw Cancelled {};
        // Never reached, but it makes the lambda a coroutine: the exception then comes out where
        // the pause is awaited, not where it is called.
        co_return;
    };
    EXPECT_THROW(awaitTask(DriveOps::download(QStringLiteral("/x/a.txt"), item, cancelled)), Cancelled);
}

TEST(DriveDownloadTest, ReadFetchesACloudItemFirst)
{
    QTemporaryDir root;
    test::makeFile(root.filePath(QStringLiteral("a.txt")), "here");
    auto item = std::make_shared<FakeCloudItem>();
    item->currentAfter = 2;
    int pauses = 0;
    // The trash function is left empty, as this test trashes nothing.
    const DriveOps ops(root.path(), {}, item, [&pauses]() -> QCoro::Task<void> {
        ++pauses;
        co_return;
    });
    EXPECT_EQ(awaitTask(ops.read(QStringLiteral("a.txt"), 0, std::nullopt))[QStringLiteral("text")], JSONValue("here"));
    EXPECT_EQ(item->starts, 1);
    // Looks 0 and 1 say no and look 2 says yes, with one pause before each look after the first.
    EXPECT_EQ(pauses, 2);

    // The file's bytes are on disk all the time, yet the read fails: an outdated version is not
    // given in place of the newest.
    item->currentAfter = -1;
    EXPECT_THROW(awaitTask(ops.read(QStringLiteral("a.txt"), 0, std::nullopt)), ExecutorError);
}

// Between the checks and the use, a folder on the path becomes a link to a folder outside that holds
// the same names: whatever the operation, it must not reach outside.
TEST_F(DriveOpsTest, RefusesAPathSwappedForALinkAfterItsChecks)
{
    using Mode = DriveOps::WriteMode;
    const struct {
        const char* name;
        // A move resolves two paths, its source and its target, so the swap waits for the second.
        // Swapping after the first would let the other resolve notice the link, and the test would
        // not reach the later step.
        int swapAfter; // resolves before the swap
        std::function<void(const DriveOps&)> call;
    } cases[] = {
        { "list", 1, [](const DriveOps& ops) { ops.list(QStringLiteral("Docs")); } },
        { "read", 1, [](const DriveOps& ops) { awaitTask(ops.read(QStringLiteral("Docs/a.txt"), 0, std::nullopt)); } },
        { "create", 1, [](const DriveOps& ops) { ops.write(QStringLiteral("Docs/new.txt"), "new", Mode::create); } },
        { "replace", 1, [](const DriveOps& ops) { ops.write(QStringLiteral("Docs/a.txt"), "new", Mode::replace); } },
        { "mkdir", 1, [](const DriveOps& ops) { ops.mkdir(QStringLiteral("Docs/New")); } },
        { "move out of it", 2, [](const DriveOps& ops) { ops.move(QStringLiteral("Docs/a.txt"), QStringLiteral("c.txt")); } },
        { "move into it", 2, [](const DriveOps& ops) { ops.move(QStringLiteral("b.txt"), QStringLiteral("Docs/b.txt")); } },
        { "trash", 1, [](const DriveOps& ops) { ops.trashItem(QStringLiteral("Docs/a.txt")); } },
    };
    for (const auto& row : cases) {
        // After a row Docs is a link and the real folder is called Docs-real. Both go, the outside
        // folder is emptied, and the files are made again, so that each row starts from the same
        // state.
        QDir(at(QStringLiteral("Docs"))).removeRecursively();
        QFile::remove(at(QStringLiteral("Docs")));
        QDir(at(QStringLiteral("Docs-real"))).removeRecursively();
        QDir(outside.path()).removeRecursively();
        makeFile(QStringLiteral("Docs/a.txt"), "inside");
        makeFile(QStringLiteral("b.txt"), "b");
        test::makeFile(outside.filePath(QStringLiteral("a.txt")), "outside");

        DriveOps swapped(root.path(), [this](const FolderItem& item) { trashed.append(item.path); });
        int resolves = 0;
        swapped.setResolvedHook([&](const QString&) {
            // Swaps once, right after the given resolve; any further one would just be counted.
            if (++resolves != row.swapAfter)
                return;
            ASSERT_TRUE(QDir(root.path()).rename(QStringLiteral("Docs"), QStringLiteral("Docs-real")));
            ASSERT_TRUE(QFile::link(outside.path(), at(QStringLiteral("Docs"))));
        });
        EXPECT_EQ(refusal([&] { row.call(swapped); }), QStringLiteral("That path leads outside iCloud Drive.")) << row.name;
        // If an operation resolved fewer times, the swap would not have happened; if more, it
        // would have come too early.
        EXPECT_EQ(resolves, row.swapAfter) << row.name;
        // Together these show that nothing outside was added, removed or changed, and that neither
        // b.txt nor the trash was touched by the refused call.
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "a.txt" }) << row.name;
        EXPECT_EQ(test::contents(outside.filePath(QStringLiteral("a.txt"))), "outside") << row.name;
        EXPECT_EQ(contents(QStringLiteral("b.txt")), "b") << row.name;
        EXPECT_TRUE(trashed.isEmpty()) << row.name;
    }
}

// A pipe with no writer would hold a read forever, a device node could be anything.
TEST_F(DriveOpsTest, ReadsOnlyRegularFiles)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("pipe"))).constData(), 0600), 0);
    ASSERT_EQ(::mknod(QFile::encodeName(at(QStringLiteral("null"))).constData(), S_IFCHR | 0600, makedev(1, 3)), 0)
        << "making a device node needs root";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(at(QStringLiteral("socket")));
    // The address has a fixed array for the path. Less than its size, not equal, leaves room for
    // the closing zero, which the empty initializer has put there.
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // Binding is what makes the socket file; nothing needs to listen on it.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    // Should a read wait on the pipe after all, a writer comes and goes, so the test fails instead
    // of hanging.
    std::promise<void> done;
    // The thread is joined when it goes out of scope, so it must be able to end on both ways out:
    // at once when the promise is set, or after ten seconds.
    const std::jthread guard([&, finished = done.get_future()] {
        if (finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            return;
        // Without blocking, opening a pipe for writing succeeds only if a reader has it open.
        // Closing it then gives that reader the end of the file, and the waiting read returns.
        const int writer = ::open(QFile::encodeName(at(QStringLiteral("pipe"))).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    });
    for (const char* name : { "pipe", "null", "socket" }) {
        EXPECT_EQ(refusal([&] { read(QString::fromUtf8(name)); }),
            QStringLiteral("“%1” is a pipe, socket or device, not a file, so Tandrel doesn't read it.").arg(QString::fromUtf8(name)));
    }
    // Without this the join at the end would take the full ten seconds even when all went well.
    done.set_value();
    ::close(listener);
}

// Names are found whatever the form of their accents, as the Mac's file system finds them; a name
// that two items answer to is refused rather than guessed.
TEST_F(DriveOpsTest, FindsNamesWhateverTheFormOfTheirAccents)
{
    // The same visible name stored in two ways: "é" as one character, or "e" followed by a
    // combining accent. As bytes they differ.
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    makeFile(decomposed + QStringLiteral(".txt"), "decomposed");
    // Here the stored form is composed, the other way round from the file above, so both
    // directions are covered.
    makeFile(composed + QStringLiteral("/Cr\u00e8me.txt"), "inside");
    // Both forms of one name, as two folders.
    const QString both = QStringLiteral("No\u00ebl"), bothDecomposed = QStringLiteral("Noe\u0308l");
    makeFile(both + QStringLiteral("/one.txt"), "one");
    makeFile(bothDecomposed + QStringLiteral("/one.txt"), "other");

    const auto text = [](const JSONValue& answer) { return *answer.find(QStringLiteral("text"))->string(); };
    EXPECT_EQ(text(read(composed + QStringLiteral(".txt"))), QStringLiteral("decomposed")) << "asked composed, stored decomposed";
    EXPECT_EQ(text(read(composed + QStringLiteral("/Cre\u0300me.txt"))), QStringLiteral("inside")) << "asked decomposed, stored composed";
    // The answer has the name as it is on disk, not as it was asked, so later file calls find the
    // item.
    EXPECT_EQ(ops.resolve(composed + QStringLiteral(".txt")), at(decomposed + QStringLiteral(".txt")));

    const QString ambiguous = QStringLiteral(" could be either of two items in iCloud Drive whose names differ only in how their "
                                             "accents are stored. The user can rename one of them.");
    // It is the folder that is ambiguous here, so the check has to work on each part of the path
    // and not just on the last.
    EXPECT_EQ(refusal([&] { read(both + QStringLiteral("/one.txt")); }), u'“' + both + u'”' + ambiguous);
    EXPECT_EQ(refusal([&] { read(bothDecomposed + QStringLiteral("/one.txt")); }), u'“' + bothDecomposed + u'”' + ambiguous)
        << "even the exact one: the person can't tell them apart";
}

// A read waits on the file system on a worker (a stalled mount would hold it there): meanwhile the
// event loop goes on, shown by a timer that the waiting read needs before it can go on.
TEST_F(DriveOpsTest, ReadsOffTheEventLoopsThread)
{
    makeFile(QStringLiteral("a.txt"), "here");
    // Set by the timer on the event loop and waited for in the hook, so it ties the two threads
    // together.
    std::promise<void> loopRan;
    std::shared_future<void> ran = loopRan.get_future().share();
    // Fires only once the event loop turns, which happens inside awaitTask below.
    QTimer::singleShot(0, [&loopRan] { loopRan.set_value(); });
    bool loopWentOn = false;
    DriveOps waiting(root.path());
    // If the read ran on the loop's own thread, this wait would keep the timer from firing. It
    // then runs out after ten seconds and leaves false, so the test fails and doesn't hang.
    waiting.setResolvedHook([&](const QString&) { loopWentOn = ran.wait_for(std::chrono::seconds(10)) == std::future_status::ready; });
    EXPECT_EQ(awaitTask(waiting.read(QStringLiteral("a.txt"), 0, std::nullopt))[QStringLiteral("text")], JSONValue("here"));
    EXPECT_TRUE(loopWentOn);
}

// A name of 255 bytes is the longest a folder entry holds; nothing made beside it may be longer.
TEST_F(DriveOpsTest, ReplacesAFileWithTheLongestName)
{
    // A temporary name made by adding even one character to this one could not be created.
    const QString name(255, u'n');
    makeFile(name, "old");
    ops.write(name, "new", DriveOps::WriteMode::replace);
    EXPECT_EQ(contents(name), "new");
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList { name });
}

// What the drive answered as done outlasts a power cut at the moment of the answer: the file's data
// and every name it made, in each way a write, a new folder or a move can take.
TEST_F(DriveOpsTest, WhatItAnswersOutlastsAPowerCut)
{
    // All that the cases start from is made before a PowerCut exists, so the cases are judged by
    // their own steps alone.
    makeFile(QStringLiteral("old.txt"), "old");
    makeFile(QStringLiteral("Docs/a.txt"), "a");
    makeFile(QStringLiteral("b.txt"), "b");
    makeFile(QStringLiteral("c.txt"), "c");
    makeFile(QStringLiteral("Tree/Inner/d.txt"), "d");
    makeFolder(QStringLiteral("Archive"));
    // The second text is the path that has to survive. For the copied tree it is the deepest file,
    // so the folders above it count too; for the Trash it is the info record. The moves by link
    // and by copy are called directly, so that each is covered whichever way an ordinary move
    // takes here.
    const struct {
        const char* name;
        const char* kept;
        std::function<void()> call;
    } cases[] = {
        { "a new file", "new.txt", [&] { ops.write(QStringLiteral("new.txt"), "saved", DriveOps::WriteMode::create); } },
        { "a replaced file", "old.txt", [&] { ops.write(QStringLiteral("old.txt"), "saved", DriveOps::WriteMode::replace); } },
        { "a new folder", "Made", [&] { ops.mkdir(QStringLiteral("Made")); } },
        { "a move", "Archive/a.txt", [&] { ops.move(QStringLiteral("Docs/a.txt"), QStringLiteral("Archive/a.txt")); } },
        { "a move by link", "Archive/b.txt", [&] { NoReplaceMove::byLink(at(QStringLiteral("b.txt")), at(QStringLiteral("Archive/b.txt"))); } },
        { "a move by copy", "Archive/Tree/Inner/d.txt",
            [&] { NoReplaceMove::byCopy(at(QStringLiteral("Tree")), at(QStringLiteral("Archive/Tree"))); } },
        { "a move to the Trash", "Trash/info/c.txt.trashinfo",
            [&] { DesktopTrash(at(QStringLiteral("Trash"))).moveToTrash(at(QStringLiteral("c.txt"))); } },
    };
    makeFolder(QStringLiteral("Trash/files"));
    makeFolder(QStringLiteral("Trash/info"));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // One for each row, created just before the call, so that a row doesn't answer for what an
        // earlier one did.
        const test::PowerCut cut;
        row.call();
        // An empty text means that nothing was lost; on a failure the message lists what was.
        EXPECT_EQ(cut.lostOf(at(QString::fromUtf8(row.kept))).join(u", ").toStdString(), "");
    }
    // The row above followed just the info record; the item itself must be in the Trash as well.
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("Trash/files/c.txt"))));
}

// On a read-only mount inside the drive, a move out of it can copy but never remove the original:
// the copy must go again. Mounting happens in a mount namespace of the test's own.
TEST(DriveReadOnlyMountTest, AMoveOrTrashThatCannotFinishChangesNothing)
{
    if (test::ranInOwnMountNamespace())
        return;
    QTemporaryDir drive;
    QTemporaryDir trashFolder;
    const QString archive = drive.filePath(QStringLiteral("Archive"));
    ASSERT_TRUE(QDir().mkpath(archive));
    const QByteArray mountPoint = QFile::encodeName(archive);
    // Mounted writable so that the files can be put in. Being a file system of its own, it also
    // rules out a plain rename out of it, which works within one file system only.
    ASSERT_EQ(::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    test::makeFile(archive + QStringLiteral("/Docs/Old/a.txt"), "a");
    test::makeFile(archive + QStringLiteral("/Docs/b.txt"), "b");
    // Must come after the files are made. From here they can be read and copied but not removed.
    ASSERT_EQ(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);

    const DesktopTrash trash(trashFolder.filePath(QStringLiteral("Trash")));
    const DriveOps ops(drive.path(), [&trash](const FolderItem& item) { trash.moveToTrash(item); });
    // Catches the system failure and not a refusal: the moves are allowed by the rules and break
    // down half-way.
    const auto failure = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const FileSystemError& error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("(no failure)");
    };
    EXPECT_EQ(failure([&] { ops.move(QStringLiteral("Archive/Docs"), QStringLiteral("Docs")); }),
        QStringLiteral("Couldn't remove “Docs”: Read-only file system. Nothing was moved."));
    EXPECT_EQ(failure([&] { ops.trashItem(QStringLiteral("Archive/Docs/b.txt")); }),
        QStringLiteral("Couldn't remove “b.txt”: Read-only file system. Nothing was moved."));
    // The copy was made before removing failed, so Docs would lie beside Archive here if it had
    // not been taken back.
    EXPECT_EQ(QDir(drive.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "Archive" });
    EXPECT_EQ(test::contents(archive + QStringLiteral("/Docs/Old/a.txt")), "a");
    EXPECT_EQ(test::contents(archive + QStringLiteral("/Docs/b.txt")), "b");
    // Neither the item nor its info record may stay behind.
    for (const char* inside : { "Trash/files", "Trash/info" })
        EXPECT_TRUE(QDir(trashFolder.filePath(QString::fromUtf8(inside))).isEmpty()) << inside;
    ::umount2(mountPoint.constData(), MNT_DETACH);
}

// Killed half-way through a new file (here by the file-size limit, whose signal ends the program in
// the middle of its write), a write leaves no part of the file under its name, so the retry saves it.
TEST(DriveKilledWriteTest, LeavesNoPartOfANewFileUnderItsName)
{
    // Under the size allowed for a write, and over the file-size limit set below, so that the
    // limit and not a refusal ends it.
    const QByteArray data(400'000, 'x');
    // This test plays two parts. With the variable set it is the child that gets killed; without
    // it, the parent that starts the child. The check has to come first, or the child would start
    // children of its own.
    if (const QByteArray folder = qgetenv("TANDREL_KILLED_WRITE"); !folder.isEmpty()) {
        // Keeps the expected crash from leaving a core file.
        const rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit small { 100'000, RLIM_INFINITY };
        ::setrlimit(RLIMIT_FSIZE, &small);
        // With the signal ignored, the write would fail with an error and the code could clean up
        // after itself. The default action ends the process on the spot, with no chance to do so.
        std::signal(SIGXFSZ, SIG_DFL);
        DriveOps(QString::fromUtf8(folder)).write(QStringLiteral("new.txt"), data, DriveOps::WriteMode::create);
        ADD_FAILURE() << "the write outlived the file-size limit";
        return;
    }
    QTemporaryDir drive;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TANDREL_KILLED_WRITE"), drive.path());
    child.setProcessEnvironment(environment);
    // Brings the child's errors into the same output, which the check of its exit prints.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same program again, limited to this one test.
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=DriveKilledWriteTest.*") });
    ASSERT_TRUE(child.waitForFinished(120'000));
    // A normal exit would mean that the child wasn't killed in mid-write, and the check after this
    // one would prove nothing.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().constData();
    EXPECT_FALSE(QFileInfo::exists(drive.filePath(QStringLiteral("new.txt"))));

    const DriveOps ops(drive.path());
    // Create refuses a name that is taken, so this succeeds only because the killed write left
    // none.
    ops.write(QStringLiteral("new.txt"), data, DriveOps::WriteMode::create);
    EXPECT_EQ(test::contents(drive.filePath(QStringLiteral("new.txt"))), data);
}

} // namespace
} // namespace tandrel
