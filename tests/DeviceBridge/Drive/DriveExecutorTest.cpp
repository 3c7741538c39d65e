/*
 * Checks the layer that turns drive jobs into file operations: its argument rules, error codes,
 * descriptions, allowance keys and threading. The fixture's run() and runFailure() build a job,
 * run it on a temporary root and give back either the JSON answer or the error as a comparable
 * value. The executor asks a callback for the root, so a test can take the folder away later by
 * clearing one member. Tests that trash items point XDG_DATA_HOME at a temporary folder first and
 * put it back at the end.
 */
#include "DeviceBridge/Drive/DriveExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Services/ServiceGate.h"
#include "TestFiles.h"
#include "support/Await.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace tandrel {
namespace {

Job driveJob(const char* kind, JSONObject args = {})
{
    return Job { .id = QStringLiteral("job-1"), .kind = JobKind(kind), .args = std::move(args) };
}

// Message and code are compared together. The code defaults to failed, so an expected row names a
// code only when it differs.
struct Failure {
    QString message;
    ErrorCode code = ErrorCode::failed;
    bool operator==(const Failure&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to sit in the same namespace
// as Failure. Without it a mismatch would be printed as raw bytes.
void PrintTo(const Failure& failure, std::ostream* out)
{
    *out << failure.message.toStdString() << " (code " << int(failure.code) << ")";
}

// Gives nullopt when the task succeeds and drops its result. Just ExecutorError is caught: any
// other exception goes on to GoogleTest and fails the test.
template<typename T>
std::optional<Failure> failureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const ExecutorError& error) {
        return Failure { error.message(), error.code() };
    }
    return std::nullopt;
}

class DriveExecutorTest : public testing::Test {
protected:
    QString at(const QString& relative) const { return root.path() + u'/' + relative; }
    // Errors are not caught here, so a job that should succeed and doesn't fails the test by its
    // exception.
    JSONValue run(const char* kind, JSONObject args = {}) { return awaitTask(executor.run(driveJob(kind, std::move(args)))); }
    std::optional<Failure> runFailure(const char* kind, JSONObject args = {})
    {
        return failureOf(executor.run(driveJob(kind, std::move(args))));
    }

    QTemporaryDir root;
    // Declared after root, which it reads, and before the executor, whose callback returns its
    // present value on every call.
    std::optional<QString> available = root.path();
    DriveExecutor executor { [this] { return available; } };
};

TEST_F(DriveExecutorTest, DeclaresItsKindsAndCapability)
{
    std::vector<QString> kinds;
    for (const JobKind& kind : executor.kinds())
        kinds.push_back(kind.rawValue);
    // Compares the order of the kinds too, not just which ones there are.
    EXPECT_EQ(kinds, (std::vector<QString> { "drive.list", "drive.read", "drive.write", "drive.mkdir", "drive.move", "drive.trash" }));
    EXPECT_EQ(executor.capabilities(), QStringList { QStringLiteral("drive") });
    // Even the kinds that change files answer false here; asking the user first is added by the
    // gate, as the last test of this fixture's switch shows.
    for (const JobKind& kind : executor.kinds())
        EXPECT_FALSE(awaitTask(executor.mustConfirm(Job { .kind = kind })));
}

TEST_F(DriveExecutorTest, NeedsAnICloudDriveFolder)
{
    // The arguments wait for run: a read without a path passes the check.
    EXPECT_EQ(failureOf(executor.precheck(driveJob("drive.read"))), std::nullopt);
    EXPECT_EQ(runFailure("drive.read"), (Failure { QStringLiteral("\"path\" is required."), ErrorCode::invalidInput }));

    // From here on the callback gives no folder, with the same executor still in use.
    available.reset();
    // The check beforehand explains how to set the drive up; a run that gets this far without a
    // folder has a shorter message.
    for (const JobKind& kind : executor.kinds())
        EXPECT_EQ(failureOf(executor.precheck(Job { .kind = kind })),
            Failure { QStringLiteral("iCloud Drive isn't set up in the Tandrel app on this device (pick the iCloud Drive folder in "
                                     "the app, or turn iCloud Drive on in System Settings).") });
    EXPECT_EQ(runFailure("drive.list"), Failure { QStringLiteral("iCloud Drive isn't available on this device.") });
}

TEST_F(DriveExecutorTest, ReadsItsArguments)
{
    // Sixteen bytes whose values tell their positions: the letter "a" is at offset 10.
    test::makeFile(at(QStringLiteral("Docs/a.txt")), "0123456789abcdef");
    test::makeFile(at(QStringLiteral("old.txt")), "old");
    // These rows also fix the order of the checks. The base64 row has neither a path nor valid
    // bytes, because of its line break, and it is the bytes that are reported. Base64 without its
    // padding is refused as well. A value of the wrong type counts as absent, and a mode other
    // than the exact word "replace" means create, so a misspelled mode can't overwrite a file.
    const struct {
        const char* name;
        const char* kind;
        JSONObject args;
        std::optional<Failure> failure;
    } rows[] = {
        { "read without a path", "drive.read", {}, Failure { QStringLiteral("\"path\" is required."), ErrorCode::invalidInput } },
        { "read with an empty path", "drive.read", { { "path", "" } }, Failure { QStringLiteral("\"path\" is required."), ErrorCode::invalidInput } },
        { "write without bytes", "drive.write", { { "path", "x.txt" } }, Failure { QStringLiteral("Give \"text\" or \"base64\".") } },
        { "bytes come before the path", "drive.write", { { "base64", "YWJj\nZGVm" } }, Failure { QStringLiteral("Give \"text\" or \"base64\".") } },
        { "unpadded base64", "drive.write", { { "path", "x.txt" }, { "base64", "YQ" } }, Failure { QStringLiteral("Give \"text\" or \"base64\".") } },
        { "text of another type", "drive.write", { { "path", "x.txt" }, { "text", 5 } }, Failure { QStringLiteral("Give \"text\" or \"base64\".") } },
        { "write without a path", "drive.write", { { "text", "a" } }, Failure { QStringLiteral("\"path\" is required."), ErrorCode::invalidInput } },
        { "a mode in capitals creates", "drive.write", { { "path", "old.txt" }, { "text", "a" }, { "mode", "Replace" } },
            Failure { QStringLiteral("“old.txt” already exists. Nothing was changed.") } },
        { "an unknown mode creates", "drive.write", { { "path", "old.txt" }, { "text", "a" }, { "mode", "append" } },
            Failure { QStringLiteral("“old.txt” already exists. Nothing was changed.") } },
        { "move needs from first", "drive.move", {}, Failure { QStringLiteral("\"from\" is required."), ErrorCode::invalidInput } },
        { "move needs to", "drive.move", { { "from", "old.txt" } }, Failure { QStringLiteral("\"to\" is required."), ErrorCode::invalidInput } },
        { "mkdir needs a path", "drive.mkdir", { { "path", 3 } }, Failure { QStringLiteral("\"path\" is required."), ErrorCode::invalidInput } },
        { "trash needs a path", "drive.trash", {}, Failure { QStringLiteral("\"path\" is required."), ErrorCode::invalidInput } },
        { "an unknown kind", "drive.upload", { { "path", "x" } }, Failure { QStringLiteral("This device can't do “drive.upload”.") } },
    };
    for (const auto& row : rows)
        EXPECT_EQ(runFailure(row.kind, row.args), row.failure) << row.name;
    // All the rows ran on one root: the refused writes must have left the old file as it was and
    // made no new one.
    EXPECT_EQ(test::contents(at(QStringLiteral("old.txt"))), "old");
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("x.txt"))));

    // A fraction is cut off, not rounded: 10.9 reads from offset 10, which gives "abcdef", where
    // 11 would give "bcdef".
    EXPECT_EQ(run("drive.read", { { "path", "Docs/a.txt" }, { "offset", 10.9 } })[QStringLiteral("text")], JSONValue("abcdef"));
    // A number written as a string is ignored, so the read starts at 0 and gives "0123"; with an
    // offset of 10 it would have been "abcd".
    EXPECT_EQ(run("drive.read", { { "path", "Docs/a.txt" }, { "offset", "10" }, { "max_bytes", 4 } })[QStringLiteral("text")], JSONValue("0123"));
    // The limit is a string here and ignored too, so all 16 bytes come back.
    EXPECT_EQ(run("drive.read", { { "path", "Docs/a.txt" }, { "max_bytes", "4" } })[QStringLiteral("bytes")], JSONValue(16));
    // Null, a number and an empty string all list the top folder, which holds Docs and old.txt.
    for (const JSONValue& path : { JSONValue(), JSONValue(7), JSONValue("") })
        EXPECT_EQ(run("drive.list", { { "path", path } })[QStringLiteral("entries")]->array()->size(), 2u);
}

TEST_F(DriveExecutorTest, WritesTextOrBase64)
{
    // When both are given the text wins and the base64 is not looked at.
    run("drive.write", { { "path", "both.txt" }, { "text", "text" }, { "base64", "YmFzZTY0" } });
    EXPECT_EQ(test::contents(at(QStringLiteral("both.txt"))), "text");
    run("drive.write", { { "path", "decoded.bin" }, { "base64", "AAEC/w==" } });
    // The length is given because the first byte is zero, which would end a C string at once.
    EXPECT_EQ(test::contents(at(QStringLiteral("decoded.bin"))), QByteArray("\x00\x01\x02\xff", 4));
    // An empty text is still a given text: it makes a file of 0 bytes and is not refused as
    // absent.
    EXPECT_EQ(run("drive.write", { { "path", "empty.txt" }, { "text", "" } })[QStringLiteral("bytes")], JSONValue(0));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("empty.txt"))));
    run("drive.write", { { "path", "both.txt" }, { "text", "again" }, { "mode", "replace" } });
    EXPECT_EQ(test::contents(at(QStringLiteral("both.txt"))), "again");
}

TEST_F(DriveExecutorTest, CarriesOutEveryKindOnTheRoot)
{
    QTemporaryDir data;
    // The executor already exists at this point, yet the item lands in this folder below, so the
    // variable is read when something is trashed and not when the executor is built.
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));

    // The steps depend on one another: the folder takes the file, the file moves to the top as
    // b.txt, and that is what gets trashed.
    EXPECT_EQ(run("drive.mkdir", { { "path", "Docs" } }), JSONValue::object({ { "path", "Docs" }, { "created", true } }));
    EXPECT_EQ(run("drive.write", { { "path", "Docs/a.txt" }, { "text", "a" } }),
        JSONValue::object({ { "path", "Docs/a.txt" }, { "bytes", 1 }, { "saved", true } }));
    EXPECT_EQ(run("drive.move", { { "from", "Docs/a.txt" }, { "to", "b.txt" } }),
        JSONValue::object({ { "from", "Docs/a.txt" }, { "to", "b.txt" }, { "moved", true } }));
    // Docs/Old doesn't exist either, but the message is about moving a folder into itself, so that
    // check comes before the one for the target's folder.
    EXPECT_EQ(runFailure("drive.move", { { "from", "Docs" }, { "to", "Docs/Old/Docs" } }),
        Failure { QStringLiteral("A folder can't be moved into itself.") });
    EXPECT_EQ(run("drive.trash", { { "path", "b.txt" } }), JSONValue::object({ { "path", "b.txt" }, { "movedToRecentlyDeleted", true } }));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("b.txt"))));
    // The byte written to Docs/a.txt has come along through the move and the trash.
    EXPECT_EQ(test::contents(data.filePath(QStringLiteral("Trash/files/b.txt"))), "a");
    EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("Trash/info/b.txt.trashinfo"))));

    // Setting a null value would leave the variable present but empty, so one that was unset
    // before is removed instead.
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
}

TEST_F(DriveExecutorTest, RunsEveryOperationInsideTheAccessWrapper)
{
    test::makeFile(at(QStringLiteral("a.txt")), "a");
    QStringList roots;
    // The odd ending "/./" makes it visible whether the path was tidied on its way to the wrapper.
    DriveExecutor wrapped([this] { return std::optional<QString>(root.path() + QStringLiteral("/./")); },
        [&roots](QString given, DriveExecutor::Operation operation) -> QCoro::Task<JSONValue> {
            roots.append(given);
            // The file work happens inside this await, so whatever a wrapper opens before it and
            // closes after it spans the whole operation.
            co_return co_await operation();
        });
    EXPECT_EQ(awaitTask(wrapped.run(driveJob("drive.read", { { "path", "a.txt" } })))[QStringLiteral("text")], JSONValue("a"));
    // One entry, spelled as the callback gave it: the wrapper was entered once for the job and got
    // the root unchanged.
    EXPECT_EQ(roots, QStringList { root.path() + QStringLiteral("/./") });
}

TEST_F(DriveExecutorTest, DescribesEachJob)
{
    const QString longName = QString(90, u'n');
    // The wording follows the rules of run(): "Replace" in capitals means a new file. A path that
    // isn't a string leaves the name out and the sentence ends after its space. Names are cut to
    // 80 characters, and kinds that only read get a general wording.
    const struct {
        const char* kind;
        JSONObject args;
        QString text;
    } rows[] = {
        { "drive.write", { { "path", "a.txt" }, { "mode", "replace" } }, QStringLiteral("Replace the iCloud Drive file “a.txt”") },
        { "drive.write", { { "path", "a.txt" }, { "mode", "Replace" } }, QStringLiteral("Save a new iCloud Drive file “a.txt”") },
        { "drive.write", { { "path", 4 } }, QStringLiteral("Save a new iCloud Drive file ") },
        { "drive.mkdir", { { "path", longName } }, QStringLiteral("Create the iCloud Drive folder “%1”").arg(longName.left(80)) },
        { "drive.move", { { "from", "a" }, { "to", "b" } }, QStringLiteral("Move “a” to “b” in iCloud Drive") },
        { "drive.trash", { { "path", "a" } }, QStringLiteral("Delete “a” from iCloud Drive (to Recently Deleted)") },
        { "drive.list", {}, QStringLiteral("Run “drive.list”") },
        { "drive.read", { { "path", "a" } }, QStringLiteral("Run “drive.read”") },
    };
    for (const auto& row : rows)
        EXPECT_EQ(awaitTask(executor.describe(driveJob(row.kind, row.args))), row.text) << row.kind;
}

TEST_F(DriveExecutorTest, RemembersAllowancesByTopLevelFolder)
{
    // The key is made from the first folder on the path, after dropping a leading slash and
    // doubled ones, so "/Documents//a.txt" and "Documents/Taxes/2024" share an allowance. A path
    // that is empty or no string stands for the top. Kinds that change files have no key, so no
    // lasting allowance can be kept for them.
    const struct {
        const char* kind;
        JSONValue path;
        std::optional<QString> key;
    } rows[] = {
        { "drive.read", "/Documents//a.txt", QStringLiteral("iCloud Drive/Documents") },
        { "drive.list", "Documents/Taxes/2024", QStringLiteral("iCloud Drive/Documents") },
        { "drive.list", "", QStringLiteral("iCloud Drive/") },
        { "drive.list", 5, QStringLiteral("iCloud Drive/") },
        { "drive.write", "Documents/a.txt", std::nullopt },
        { "drive.trash", "Documents", std::nullopt },
    };
    for (const auto& row : rows)
        EXPECT_EQ(awaitTask(executor.alwaysAllowKey(driveJob(row.kind, { { "path", row.path } }))), row.key) << row.kind;
}

TEST_F(DriveExecutorTest, StandsBehindTheICloudDriveSwitch)
{
    bool on = false;
    auto inner = std::make_shared<DriveExecutor>([this] { return available; });
    // The switch is captured by reference and asked on each call, so turning it on below needs no
    // new gate.
    ServiceGate gate(inner, AppleService::drive, [&on] { return on; });
    // While the switch is off the gate hides the capability but still lists its kinds, which the
    // loop goes through.
    EXPECT_TRUE(gate.capabilities().isEmpty());
    for (const JobKind& kind : gate.kinds()) {
        EXPECT_EQ(failureOf(gate.precheck(Job { .kind = kind })),
            (Failure { QStringLiteral("iCloud Drive is turned off in the Tandrel app on this device. Only the user can turn it on there."),
                ErrorCode::blocked }))
            << kind.rawValue.toStdString();
        // Running is refused as well, so a job that skipped the check beforehand still doesn't
        // reach the drive.
        EXPECT_EQ(failureOf(gate.run(Job { .kind = kind })),
            (Failure { QStringLiteral("iCloud Drive is turned off in the Tandrel app on this device."), ErrorCode::blocked }));
    }

    on = true;
    EXPECT_EQ(gate.capabilities(), QStringList { QStringLiteral("drive") });
    const Job read = driveJob("drive.read", { { "path", "Docs/a.txt" } });
    EXPECT_FALSE(awaitTask(gate.mustConfirm(read)));
    EXPECT_EQ(awaitTask(gate.alwaysAllowKey(read)), QStringLiteral("iCloud Drive/Docs"));
    // The same kinds answered false when the executor was asked directly: behind the gate each
    // change has to be confirmed, and no allowance can be remembered for it.
    for (const char* kind : { "drive.write", "drive.mkdir", "drive.move", "drive.trash" }) {
        EXPECT_TRUE(awaitTask(gate.mustConfirm(driveJob(kind)))) << kind;
        EXPECT_EQ(awaitTask(gate.alwaysAllowKey(driveJob(kind, { { "path", "Docs" } }))), std::nullopt) << kind;
    }
}

} // namespace
} // namespace tandrel

namespace tandrel {
namespace {

// Every kind's file work, which may wait on a pipe or a stalled mount, runs off the event loop's
// thread: each path it resolves is seen on the thread that uses it.
TEST_F(DriveExecutorTest, EveryKindWorksOnTheFilesOffTheEventLoopsThread)
{
    QTemporaryDir data; // the Trash's home
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QDir(root.path()).mkdir(QStringLiteral("Notes"));
    QFile file(at(QStringLiteral("Notes/a.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("here");
    file.close();
    // Atomic because the hook runs on worker threads while the test reads the counts on its own.
    std::atomic<int> resolved { 0 };
    std::atomic<int> onTheLoop { 0 };
    // awaitTask turns the event loop on this thread, so this is the one the file work must stay
    // away from.
    QThread* const loop = QThread::currentThread();
    executor.setResolvedHook([&](const QString&) {
        ++resolved;
        onTheLoop += QThread::currentThread() == loop;
    });
    // The order matters: the write makes b.txt, the mkdir makes Sub, the move puts the file there
    // and the trash takes it away again.
    const struct {
        const char* kind;
        JSONObject args;
    } jobs[] = {
        { "drive.list", { { "path", "Notes" } } },
        { "drive.read", { { "path", "Notes/a.txt" } } },
        { "drive.write", { { "path", "Notes/b.txt" }, { "text", "new" } } },
        { "drive.mkdir", { { "path", "Notes/Sub" } } },
        { "drive.move", { { "from", "Notes/b.txt" }, { "to", "Notes/Sub/b.txt" } } },
        { "drive.trash", { { "path", "Notes/Sub/b.txt" } } },
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.kind);
        resolved = 0;
        onTheLoop = 0;
        EXPECT_FALSE(runFailure(job.kind, job.args).has_value());
        // Without this a job that never called the hook would pass the next check for nothing,
        // with both counts at 0.
        EXPECT_GT(resolved.load(), 0) << "no path was resolved";
        EXPECT_EQ(onTheLoop.load(), 0) << "file work ran on the event loop's thread";
    }
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
}

} // namespace
} // namespace tandrel
