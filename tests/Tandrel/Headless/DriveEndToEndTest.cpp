/*
 * Runs the real device program as a child process, sends it drive jobs over a link from a test
 * service, and checks both the answers and what is left on disk. The fixture builds the drive
 * folder and the service's routes first. Each test then makes its JobLink before it starts the
 * program, so the link is there to be dialled, and goes on once the program's first message has
 * arrived. Answers are compared as text through outcome(), success() and failure(), and the folder
 * through snapshots taken before and after the jobs. The last test also kills and restarts the
 * program on one home folder and reads its job ledger between runs.
 */
#include "DeviceBridge/Model/JSCompatibleJSON.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/JobResult.h"
#include "DeviceBridge/Pipeline/SQLiteLedgerStorage.h"
#include "HeadlessHarness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/stat.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The device program with an iCloud Drive folder under its home, paired and linked to the service.
class DriveEndToEndTest : public HeadlessHarness {
protected:
    // The base class holds home, so the folder exists by the time drive is built from it. Folder,
    // file and routes are all in place before a test can call startLinked().
    DriveEndToEndTest()
        : drive(home.filePath("Library/Mobile Documents/com~apple~CloudDocs"))
    {
        QDir().mkpath(drive + "/Notes");
        writeFile(drive + "/Notes/plan.txt", "first plan");
        serveDevice();
    }

    // Pairing arguments come first and the test adds only what differs, such as { "--on", "drive"
    // }. The last test calls this for every restart, so the same pairing arguments then meet a
    // home folder that has been used before.
    void startLinked(QStringList arguments)
    {
        start(QStringList { "--pair", "ABCD-2345", "--name", "Studio" } + arguments);
    }

    // Every drive kind, with arguments that would succeed on the folder as the fixture made it.
    static std::vector<std::pair<QString, JSONObject>> everyKind()
    {
        // Four of the six kinds change the folder: write, mkdir, move and trash. A job that ran
        // when it should have been refused therefore shows in driveItems() as well as in its
        // answer.
        return {
            { "drive.list", { { "path", "Notes" } } },
            { "drive.read", { { "path", "Notes/plan.txt" } } },
            { "drive.write", { { "path", "Notes/new.txt" }, { "text", "new" }, { "mode", "create" } } },
            { "drive.mkdir", { { "path", "Notes/Old" } } },
            { "drive.move", { { "from", "Notes/plan.txt" }, { "to", "plan.txt" } } },
            { "drive.trash", { { "path", "Notes/plan.txt" } } },
        };
    }

    // Looks at two levels only, the top and Notes, and at names, not contents. A fresh drive gives
    // "Notes" and "Notes/plan.txt". Hidden entries count, so a leftover temporary file would show,
    // but without QDir::System pipes and links to a missing target are left out.
    QStringList driveItems() const
    {
        QStringList items;
        for (const QString& folder : { QString(), QStringLiteral("Notes") })
            for (const QString& name : QDir(drive + '/' + folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                items << (folder.isEmpty() ? name : folder + '/' + name);
        // Joins the two listings into one fixed order, so that snapshots can be compared with ==.
        items.sort();
        return items;
    }

    // The default place under HOME. It holds for the child because environment() removes
    // XDG_DATA_HOME.
    QString trash() const { return home.filePath(".local/share/Trash"); }

    QString drive;
};

} // namespace

// Six kinds, each sent as autonomous and as plain, make twelve jobs with one expected answer. With
// drive on, a plain job fails as "unsupported" for want of an approval screen; here it must say
// "blocked", so the switch has to be looked at before the approval.
TEST_F(DriveEndToEndTest, WithDriveOffEveryDriveJobIsRefusedBeforeItRuns)
{
    JobLink link(service);
    startLinked({});
    ASSERT_TRUE(link.hello()) << errors.constData();
    EXPECT_FALSE(link.capabilities().contains("drive")) << link.capabilities().join(' ').toStdString();

    // Taken once the program is up, so that a difference can only come from the jobs.
    const QStringList before = driveItems();
    const std::string off = failure(
        "iCloud Drive is turned off in the Tandrel app on this device. Only the user can turn it on there.", "blocked");
    for (const auto& [kind, args] : everyKind()) {
        for (const bool autonomous : { true, false }) {
            // The id must differ for each job, because a job that comes again under an id already
            // answered gets the stored answer instead of a decision of its own.
            const QString id = kind + (autonomous ? "-unasked" : "-plain");
            EXPECT_EQ(outcome(link.ask(id, kind, args, autonomous)), off) << id.toStdString() << "\n" << errors.constData();
        }
    }
    EXPECT_EQ(driveItems(), before);
    EXPECT_FALSE(QFile::exists(trash()));
}

TEST_F(DriveEndToEndTest, RunsFileJobsTheServiceSendsToRunUnasked)
{
    JobLink link(service);
    startLinked({ "--on", "drive" });
    ASSERT_TRUE(link.hello()) << errors.constData();
    EXPECT_TRUE(link.capabilities().contains("drive")) << link.capabilities().join(' ').toStdString();

    // Sent plainly, each job needs the person's approval, and this device has no screen to ask on.
    const QStringList before = driveItems();
    const std::string unasked = failure(JobResult::noApprovalScreenText, "unsupported");
    for (const auto& [kind, args] : everyKind())
        EXPECT_EQ(outcome(link.ask(kind + "-plain", kind, args, false)), unasked) << kind.toStdString() << "\n" << errors.constData();
    EXPECT_EQ(driveItems(), before);

    // The eight characters of "buy milk" take one byte each in UTF-8, hence 8 bytes. The number is
    // written as 8.0 because JSON numbers are held as doubles here.
    EXPECT_EQ(outcome(link.ask("write", "drive.write", { { "path", "Notes/todo.txt" }, { "text", "buy milk" }, { "mode", "create" } }, true)),
        success({ { "path", "Notes/todo.txt" }, { "bytes", 8.0 }, { "saved", true } }));
    EXPECT_EQ(readFile(drive + "/Notes/todo.txt"), "buy milk");
    // A new id makes this a second job for the same path. Under the id "write" it would only get
    // the first job's answer back, and the create rule would go untested.
    const auto again = link.ask("again", "drive.write", { { "path", "Notes/todo.txt" }, { "text", "sell milk" }, { "mode", "create" } }, true);
    // With no answer at all the left side is empty, which differs from false, so the check fails
    // instead of reading a value that isn't there.
    EXPECT_EQ(again ? (*again)["ok"] : std::nullopt, JSONValue(false)) << "a create never overwrites";
    EXPECT_EQ(readFile(drive + "/Notes/todo.txt"), "buy milk");

    const auto read = link.ask("read", "drive.read", { { "path", "Notes/todo.txt" } }, true);
    ASSERT_TRUE(read) << errors.constData();
    EXPECT_EQ((*read)["ok"], JSONValue(true)) << errors.constData();
    EXPECT_EQ((*(*read)["result"])["text"], JSONValue("buy milk"));
    EXPECT_EQ((*(*read)["result"])["more"], JSONValue(false));

    const auto list = link.ask("list", "drive.list", { { "path", "Notes" } }, true);
    // Stops the test here if the job failed, since the lines below dereference the result without
    // asking again.
    ASSERT_TRUE(list && (*list)["result"]) << errors.constData();
    QStringList listed;
    const JSONValue entries = *(*(*list)["result"])["entries"];
    ASSERT_TRUE(entries.array());
    for (const JSONValue& entry : *entries.array())
        listed << *entry["path"]->string() + " " + *entry["kind"]->string();
    // The order is part of the check: the entries must arrive sorted by name, with paths counted
    // from the top of the drive.
    EXPECT_EQ(listed, (QStringList { "Notes/plan.txt file", "Notes/todo.txt file" }));

    // A target without a folder means the top of the drive, so the file leaves Notes.
    EXPECT_EQ(outcome(link.ask("move", "drive.move", { { "from", "Notes/todo.txt" }, { "to", "todo.txt" } }, true)),
        success({ { "from", "Notes/todo.txt" }, { "to", "todo.txt" }, { "moved", true } }));
    EXPECT_EQ(readFile(drive + "/todo.txt"), "buy milk");
    EXPECT_FALSE(QFile::exists(drive + "/Notes/todo.txt"));

    // The Trash is the desktop's, outside iCloud Drive.
    EXPECT_EQ(outcome(link.ask("trash", "drive.trash", { { "path", "todo.txt" } }, true)),
        success({ { "path", "todo.txt" }, { "movedToRecentlyDeleted", true } }));
    EXPECT_FALSE(QFile::exists(drive + "/todo.txt"));
    // The desktop Trash keeps the file itself under "files" and a record under "info", with the
    // same name plus ".trashinfo". The Path line in that record is what lets a file manager put
    // the file back.
    EXPECT_EQ(readFile(trash() + "/files/todo.txt"), "buy milk");
    EXPECT_TRUE(readFile(trash() + "/info/todo.txt.trashinfo").contains("Path=")) << errors.constData();

    EXPECT_EQ(driveItems(), (QStringList { "Notes", "Notes/plan.txt" }));
    // The route for results over HTTP exists, but as long as the link is up every answer must
    // travel on the link.
    EXPECT_TRUE(service.requests("/device/result").empty());
}

// The paths the file operations refuse are refused the same way when they come as jobs over the link.
TEST_F(DriveEndToEndTest, RefusesEveryWayOutOfTheDriveThatAJobCanTake)
{
    // Outside is a sibling of the drive under the same home folder, so file permissions would not
    // stop a job from reaching it. Only the program's own path checks can.
    const QString outside = home.filePath("Outside");
    QDir().mkpath(outside);
    writeFile(outside + "/secret.txt", "outside");
    QDir().mkpath(drive + "/Keys");
    writeFile(drive + "/Keys/server.pem", "key");
    // QFile::link takes the target first. Away leads to a real folder outside, Dangling to a file
    // whose folder doesn't exist, notes.txt hides a key file behind a plain name, and Shortcut
    // stays inside. They are asserted because without a link its case would test a plain missing
    // path.
    ASSERT_TRUE(QFile::link(outside, drive + "/Away"));
    ASSERT_TRUE(QFile::link(outside + "/missing/file", drive + "/Dangling"));
    ASSERT_TRUE(QFile::link(drive + "/Keys/server.pem", drive + "/notes.txt"));
    ASSERT_TRUE(QFile::link(drive + "/Notes", drive + "/Shortcut"));

    JobLink link(service);
    startLinked({ "--on", "drive" });
    ASSERT_TRUE(link.hello()) << errors.constData();
    const QStringList before = driveItems();

    const QString climbs = "Paths stay inside iCloud Drive: “..” isn't allowed.";
    const QString leaves = "That path leads outside iCloud Drive.";
    // The message quotes the part of the path that was refused, not the whole path.
    // "Work/.SSH/config" is refused for ".SSH", and "notes.txt" for "server.pem", the file the
    // link leads to.
    const auto secret = [](const QString& piece) { return "“" + piece + "” holds keys or passwords, so Tandrel never opens it."; };
    // Several of the paths, such as "ID_RSA" and "backup.P12", name nothing on the drive. Their
    // message is still the one about keys, so the name is judged before the file is looked up.
    // "/etc/passwd" is looked up below the drive and not found there. The NUL is added as a QChar
    // because a string literal would end at it.
    const struct {
        const char* name;
        QString kind;
        JSONObject args;
        QString message;
    } cases[] = {
        { "a climb", "drive.read", { { "path", "a/../b" } }, climbs },
        { "a leading dot", "drive.list", { { "path", "./a" } }, climbs },
        { "a trailing dot", "drive.write", { { "path", "a/." }, { "text", "x" } }, climbs },
        { "a NUL", "drive.read", { { "path", QString("a") + QChar(u'\0') + "b" } }, "That path isn't valid." },
        { "a key folder in any case", "drive.read", { { "path", "Work/.SSH/config" } }, secret(".SSH") },
        { "a key file", "drive.read", { { "path", "ID_RSA" } }, secret("ID_RSA") },
        { "a certificate", "drive.trash", { { "path", "backup.P12" } }, secret("backup.P12") },
        { "a settings file", "drive.mkdir", { { "path", "app/.env.local" } }, secret(".env.local") },
        { "a keychain folder", "drive.move", { { "from", "Keychains/login.db" }, { "to", "login.db" } }, secret("Keychains") },
        { "a link out", "drive.list", { { "path", "Away" } }, leaves },
        { "a new file behind a link out", "drive.write", { { "path", "Away/new.txt" }, { "text", "x" } }, leaves },
        { "a dangling link out", "drive.write", { { "path", "Dangling" }, { "text", "x" } }, leaves },
        { "a move out through a link", "drive.move", { { "from", "Notes/plan.txt" }, { "to", "Away/plan.txt" } }, leaves },
        { "a link to a key file", "drive.read", { { "path", "notes.txt" } }, secret("server.pem") },
        { "a system path", "drive.read", { { "path", "/etc/passwd" } }, "No such file in iCloud Drive: “/etc/passwd”." },
        { "a folder into itself", "drive.move", { { "from", "Notes" }, { "to", "Notes/Old/Notes" } }, "A folder can't be moved into itself." },
        { "the top", "drive.trash", { { "path", "/" } }, "The top of iCloud Drive can't be deleted." },
        { "too large, before the path", "drive.write", { { "path", "../over.bin" }, { "text", QString(409601, u'x') } }, "That file is larger than 400 KB." },
    };
    // Numbers the jobs case-1 to case-18, so that no row is answered from another row's stored
    // result.
    int n = 0;
    // The last row breaks two rules. 400 KB is 409,600 bytes and its text has 409,601, while its
    // path also climbs with "..". The answer must be about the size, which shows that the size is
    // checked first.
    for (const auto& row : cases) {
        const QString id = QStringLiteral("case-%1").arg(++n);
        EXPECT_EQ(outcome(link.ask(id, row.kind, row.args, true)), failure(row.message, "failed")) << row.name << "\n" << errors.constData();
    }
    // A link that stays inside is followed.
    const auto read = link.ask("inside", "drive.read", { { "path", "Shortcut/plan.txt" } }, true);
    ASSERT_TRUE(read && (*read)["result"]) << errors.constData();
    EXPECT_EQ((*(*read)["result"])["text"], JSONValue("first plan"));

    EXPECT_EQ(driveItems(), before);
    // A move or write that followed Away would show up here, even if its answer had claimed a
    // refusal.
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "secret.txt" });
    EXPECT_FALSE(QFile::exists(trash()));
}

// A read of a pipe with no writer would wait for one, maybe forever (a stalled mount does the same):
// it holds up neither the other jobs nor the end of the program.
TEST_F(DriveEndToEndTest, AFileThatWouldWaitHoldsUpNothing)
{
    // Asserted because without the pipe the read would fail at once as a missing file and the test
    // would prove nothing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(drive + "/Notes/pipe").constData(), 0600), 0);
    JobLink link(service);
    startLinked({ "--on", "drive" });
    ASSERT_TRUE(link.hello()) << errors.constData();

    // Sent without waiting; its answer is picked up from firstResults further down. The list job
    // goes out after it and must be answered whether or not the pipe has been dealt with.
    link.send("pipe", "drive.read", { { "path", "Notes/pipe" } }, true, liveUntil());
    const auto list = link.ask("list", "drive.list", { { "path", "Notes" } }, true);
    ASSERT_TRUE(list) << errors.constData();
    EXPECT_EQ((*list)["ok"], JSONValue(true)) << errors.constData();
    ASSERT_TRUE(waitUntil([&] { return link.firstResults.contains("pipe"); })) << errors.constData();
    EXPECT_EQ(outcome(link.firstResults.at("pipe")),
        failure("“Notes/pipe” is a pipe, socket or device, not a file, so Tandrel doesn't read it.", "failed"));

    ::kill(pid_t(program.processId()), SIGTERM);
    // A limit of its own, so that a slow end is reported as such. The loop has to process events,
    // since QProcess only notices that the child has ended when its notifications are handled.
    QDeadlineTimer prompt(10'000);
    while (program.state() != QProcess::NotRunning && !prompt.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(program.state(), QProcess::NotRunning) << "still running 10 s after SIGTERM\n" << errors.constData();
    // exitStatus() also requires a normal exit. A child that simply died of the signal would count
    // as crashed, so this shows that it handled SIGTERM and ended by itself.
    EXPECT_EQ(exitStatus(), 0) << errors.constData();
}

namespace {

// Gives the result messages of one link in the order they came and skips others such as the hello.
// Repeats are kept, unlike in firstResults, because the test below has to see them.
std::vector<JSONValue> resultsOn(const WebSocketPeer::Link& link)
{
    std::vector<JSONValue> results;
    for (const QByteArray& text : link.texts) {
        const JSONValue message = JSONValue::parse(QByteArrayView(text));
        if (message["type"] == JSONValue("result"))
            results.push_back(message);
    }
    return results;
}

} // namespace

// Killed at random points of bursts of writes and started again, thirty times, the device never runs
// a job twice: a job answered before a kill gets the same answer again, one that had started is not
// run again, and every other job runs once.
TEST_F(DriveEndToEndTest, AKilledDeviceNeverRunsAJobTwice)
{
    // A folder apart from Notes, so that written() counts burst files and nothing else.
    QDir().mkpath(drive + "/Burst");
    const int rounds = 30;
    const int burst = 10;
    // Padding keeps the names of all 300 jobs the same length: id(7) is "w-007" and its file
    // "Burst/w-007.txt". Its line "note w-007" with the line break has 11 characters, so 8,000 of
    // them make 88,000 bytes, well under the 409,600 a write may carry.
    const auto id = [](int n) { return QStringLiteral("w-%1").arg(n, 3, 10, QChar('0')); };
    const auto path = [&](int n) { return "Burst/" + id(n) + ".txt"; };
    // Large enough that a write takes a while, so a kill may catch one running.
    const auto text = [&](int n) { return QString("note " + id(n) + '\n').repeated(8'000); };
    const QString database = home.filePath(".local/share/Tandrel/job-ledger.sqlite");
    // The first draw becomes the seed and the engine is started again from it. The seed printed
    // with a failure is then enough to repeat the same draws, though not the exact timing of the
    // processes.
    std::mt19937 random(std::random_device {}());
    const unsigned seed = random();
    SCOPED_TRACE("seed " + std::to_string(seed));
    random.seed(seed);

    JobLink link(service);
    // One expiry for all sends, so a job that comes again is the same in every field as the first
    // time.
    const double expiresAt = liveUntil();
    const auto send = [&](int from, int to) {
        for (int n = from; n < to; ++n)
            link.send(id(n), "drive.write", { { "path", path(n) }, { "text", text(n) }, { "mode", "create" } }, true, expiresAt);
    };
    // Hidden files are not listed, so a write still in its temporary file isn't counted until it
    // has its final name.
    const auto written = [&] { return int(QDir(drive + "/Burst").entryList(QDir::Files).size()); };
    // The count of links is checked first because the previous link already holds texts. Without
    // it the wait would be over before the new program had connected.
    const auto startLinkedAgain = [&](size_t links) {
        startLinked({ "--on", "drive" });
        return waitUntil([&] { return link.peer.links().size() == links && !link.peer.last().texts.empty(); });
    };
    // The ledger as the killed program left it, read from a copy so the next start recovers it itself.
    const auto ledgerLeft = [&] {
        // The temporary folder goes away when the lambda returns; the loaded answers and marks are
        // returned by value. The "-wal" file must be copied too, since SQLite may hold the latest
        // commits only there. The program is dead by now, so neither file changes during the copy.
        const QTemporaryDir copy;
        for (const QString& suffix : { QString(), QStringLiteral("-wal") })
            QFile::copy(database + suffix, copy.filePath("job-ledger.sqlite" + suffix));
        SQLiteLedgerStorage storage(copy.filePath("job-ledger.sqlite"));
        return std::pair { storage.load(), storage.loadMarks() };
    };

    // Jobs that had a mark and no answer when the program was killed, with their stage.
    std::map<QString, std::optional<QString>> caught;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(startLinkedAgain(size_t(round + 1))) << errors.constData();
        // The burst killed last time comes again, with a new one.
        const int first = round * burst;
        // Between none and ten files more than there are now: with 27 files and a draw of 4 the
        // kill waits for 31. The target can be reached, because the ten new jobs alone add ten
        // files.
        const int killAfter = written() + int(random() % (burst + 1));
        // Round 0 sends jobs 0 to 9, and round 3 sends 20 to 39. The lower bound is cut at 0
        // because the first round has no burst before it.
        send(std::max(0, first - burst), first + burst);
        ASSERT_TRUE(waitUntil([&] { return written() >= killAfter; })) << errors.constData();
        // Up to 20 ms more, so that kills also land between a finished file and its stored or sent
        // answer.
        QThread::usleep(random() % 20'000);
        // On Unix this is SIGKILL, which the program can't catch, so nothing is flushed or tidied
        // up.
        program.kill();
        ASSERT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; })) << errors.constData();
        // Once the link is closed no further message can arrive, so the results read below are
        // complete for this round.
        ASSERT_TRUE(waitUntil([&] { return link.peer.last().closed; }));

        // An answer has to be in the ledger before it is sent. If the order were the other way
        // round, a kill in between would leave the service with an answer the restarted program
        // knows nothing about.
        const auto [answered, marks] = ledgerLeft();
        for (const JSONValue& message : resultsOn(link.peer.last())) {
            const QString job = *message["jobId"]->string();
            EXPECT_TRUE(answered.contains(job)) << job.toStdString() << ": sent before it was stored";
        }
        // A caught job comes again in the next round and may still be marked then. emplace keeps
        // the stage seen first and ignores later ones.
        for (auto mark = marks.cbegin(); mark != marks.cend(); ++mark) {
            if (!answered.contains(mark.key()))
                caught.emplace(mark.key(), mark.value().stage);
        }
    }

    // Once more, without a kill, every job comes again.
    ASSERT_TRUE(startLinkedAgain(size_t(rounds + 1))) << errors.constData();
    const int count = rounds * burst;
    send(0, count);
    const auto answeredOnLast = [&] {
        QSet<QString> jobs;
        for (const JSONValue& message : resultsOn(link.peer.last()))
            jobs.insert(*message["jobId"]->string());
        return jobs;
    };
    // Jobs that were caught are not waited for, as their answer may be a minute away. All others
    // must answer on this last link, even those answered many rounds ago.
    ASSERT_TRUE(waitUntil([&] {
        const QSet<QString> jobs = answeredOnLast();
        for (int n = 0; n < count; ++n) {
            if (!jobs.contains(id(n)) && !caught.contains(id(n)))
                return false;
        }
        return true;
    })) << errors.constData();

    // Collects the answers of all 31 links in the order of the links, so front() is the first
    // answer a job ever got. A job may answer on several links but only once on each.
    std::map<QString, std::vector<std::string>> answers;
    for (const auto& open : link.peer.links()) {
        QSet<QString> onThisLink;
        for (const JSONValue& message : resultsOn(*open)) {
            const QString job = *message["jobId"]->string();
            EXPECT_FALSE(onThisLink.contains(job)) << job.toStdString() << ": answered once on a link";
            onThisLink.insert(job);
            // The whole message is kept as text, so a repeat that differs in any field is noticed.
            answers[job].push_back(JSCompatibleJSON::utf8(message).toStdString());
        }
    }
    int succeeded = 0;
    for (int n = 0; n < count; ++n) {
        const QString job = id(n);
        const std::string name = job.toStdString();
        const QByteArray onDisk = readFile(drive + '/' + path(n));
        for (const std::string& again : answers[job])
            EXPECT_EQ(again, answers[job].front()) << name << ": the first answer again";
        if (const auto stopped = caught.find(job); stopped != caught.end()) {
            // Caught on its way: never run again, so it left the whole file or none under its name,
            // and its answer, once the mark is a minute old, says it stopped.
            EXPECT_TRUE(!QFile::exists(drive + '/' + path(n)) || onDisk == text(n).toUtf8()) << name << ": " << onDisk.size() << " bytes";
            if (!answers[job].empty()) {
                // The stage was read as text from the ledger. A mark without one gives an empty
                // stage, and the expected answer is built from the same value.
                const auto stage = stopped->second ? fromWire<JobStage>(*stopped->second) : std::nullopt;
                EXPECT_EQ(outcome(JSONValue::parse(QByteArrayView(QByteArray::fromStdString(answers[job].front())))),
                          outcome(JobResult::stalled(job, stage).toJSON())) << name;
            }
            continue;
        }
        // Must be an assert: front() on an empty vector is undefined.
        ASSERT_FALSE(answers[job].empty()) << name;
        // A second run of a create would have found the file there and failed.
        EXPECT_EQ(outcome(JSONValue::parse(QByteArrayView(QByteArray::fromStdString(answers[job].front())))),
                  success({ { "path", path(n) }, { "bytes", double(text(n).size()) }, { "saved", true } })) << name;
        EXPECT_EQ(onDisk, text(n).toUtf8()) << name;
        ++succeeded;
    }
    // A write killed half-way may leave its hidden temporary file, never a file under a name.
    const int files = int(QDir(drive + "/Burst").entryList(QDir::Files).size());
    // Each success left one file, and each caught job left one or none. With 290 successes and 10
    // caught jobs, 290 to 300 files are right.
    EXPECT_GE(files, succeeded);
    EXPECT_LE(files, succeeded + int(caught.size()));
}
