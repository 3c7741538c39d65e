#include "MacBridge/Shortcuts/ShortcutsExecutor.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "MacKit/Actions/MacActions.h"
#include "support/Await.h"
#include "support/Standins.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

struct ShortcutsExecutorTest : ::testing::Test {
    QTemporaryDir folder;
    // Declared after the folder, because members are initialised in order and this path is built
    // from the folder's.
    QString standin = folder.filePath(QStringLiteral("shortcuts"));

    void SetUp() override
    {
        const QString source = test::standinPath(QStringLiteral("shortcuts"));
        // A copy for each test keeps the logs apart: the program writes calls.log beside itself,
        // so a shared one would mix the calls of different tests.
        ASSERT_TRUE(QFile::copy(source, standin)) << source.toStdString();
        // The empty line in the middle must not become a shortcut. The list test expects two names
        // from these three lines.
        writeFile(QStringLiteral("shortcuts.txt"), "Morning\n\nSend Report\n");
        // Running a shortcut named here fails, while Morning and Send Report run normally.
        writeFile(QStringLiteral("failing"), "Broken\n");
    }
    void writeFile(const QString& name, const QByteArray& text)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray calls()
    {
        QFile file(folder.filePath(QStringLiteral("calls.log")));
        // A log that can't be opened reads as empty, which is also how it looks when the program
        // was never started.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    ShortcutsExecutor executor(std::optional<QString> path)
    {
        // std::nullopt stands for a program that was not found. A path is passed on unchecked, so
        // a wrong one comes to light only when a job runs.
        return ShortcutsExecutor(std::make_shared<MacActions>(Programs({ { ShortcutsExecutor::program, path } })));
    }
    static Job job(const JobKind& kind, JSONObject args = {})
    {
        Job made;
        made.id = QStringLiteral("job-1");
        made.kind = kind;
        made.args = std::move(args);
        return made;
    }
    // The executor is taken by value, so it stays alive in this frame until the awaited task ends.
    // Only ExecutorError is caught; another exception escapes and fails the test.
    static ExecutorError errorOf(ShortcutsExecutor shortcuts, const Job& job)
    {
        try {
            awaitTask(shortcuts.run(job));
        } catch (const ExecutorError& error) {
            return error;
        }
        // A job that succeeds gives an error with its own text, so the comparison in the caller
        // fails with a readable message.
        return ExecutorError(QStringLiteral("no error"), ErrorCode::failed);
    }
};

} // namespace

TEST_F(ShortcutsExecutorTest, listsTheShortcutsOfThisMacInOrder)
{
    const JSONValue result = awaitTask(executor(standin).run(job(JobKind::shortcutList)));
    EXPECT_EQ(result,
        JSONValue(JSONObject { { QStringLiteral("shortcuts"),
            JSONArray { JSONObject { { QStringLiteral("name"), "Morning" } },
                JSONObject { { QStringLiteral("name"), "Send Report" } } } } }));
    // The log holds one argument per line and closes each call with "--". A list call has the
    // single argument "list".
    EXPECT_EQ(calls(), QByteArray("list\n--\n"));
}

TEST_F(ShortcutsExecutorTest, runsAShortcutWithItsInputOnStandardInput)
{
    auto shortcuts = executor(standin);
    // The accent and the line break check that the input arrives as UTF-8 and in one piece.
    EXPECT_EQ(awaitTask(shortcuts.run(job(JobKind::shortcutRun, { { QStringLiteral("name"), "Send Report" },
                  { QStringLiteral("input"), "héllo\nthere" } }))),
        JSONValue(JSONObject { { QStringLiteral("output"), "Ran Send Report with “héllo\nthere”\n" } }));
    EXPECT_EQ(awaitTask(shortcuts.run(job(JobKind::shortcutRun, { { QStringLiteral("name"), "Morning" } }))),
        JSONValue(JSONObject { { QStringLiteral("output"), "Ran Morning with “”\n" } }));
    // With an input, "--input-path" and "-" follow the name, and the text travels on standard
    // input. Without one, both arguments are left out.
    EXPECT_EQ(calls(), QByteArray("run\nSend Report\n--input-path\n-\n--\nrun\nMorning\n--\n"));
}

TEST_F(ShortcutsExecutorTest, failuresGiveTheirAnswers)
{
    // A missing path and a path to nothing give the same unsupported answer. shortcuts.txt exists
    // but is plain text without the right to execute, so starting it fails with the system's
    // reason. A name of one space counts as missing, and the number 3 is refused as input, not
    // turned into "3".
    const struct {
        const char* label;
        std::optional<QString> path;
        Job job;
        ExecutorError expected;
    } cases[] = {
        { "failing shortcut", standin, job(JobKind::shortcutRun, { { QStringLiteral("name"), "Broken" } }),
            ExecutorError(QStringLiteral("The shortcut “Broken” failed: Error: The action “Broken” could not run "
                                         "because of an internal error."),
                ErrorCode::failed) },
        { "missing program", std::nullopt, job(JobKind::shortcutList),
            ExecutorError(QStringLiteral("Shortcuts isn't available on this computer."), ErrorCode::unsupported) },
        { "program that is not there", folder.filePath(QStringLiteral("absent")),
            job(JobKind::shortcutRun, { { QStringLiteral("name"), "Morning" } }),
            ExecutorError(QStringLiteral("Shortcuts isn't available on this computer."), ErrorCode::unsupported) },
        { "program that is there but cannot start", folder.filePath(QStringLiteral("shortcuts.txt")),
            job(JobKind::shortcutList),
            ExecutorError(QStringLiteral("Shortcuts couldn't start on this Mac: Permission denied."), ErrorCode::failed) },
        { "no name", standin, job(JobKind::shortcutRun, { { QStringLiteral("name"), " " } }),
            ExecutorError(QStringLiteral("“name” is required."), ErrorCode::failed) },
        { "input of another type", standin,
            job(JobKind::shortcutRun, { { QStringLiteral("name"), "Morning" }, { QStringLiteral("input"), 3 } }),
            ExecutorError(QStringLiteral("“input” must be a text."), ErrorCode::failed) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The path is fixed when the executor is built, so each case gets its own.
        EXPECT_EQ(errorOf(executor(c.path), c.job), c.expected);
    }
}

TEST_F(ShortcutsExecutorTest, describesItsJobs)
{
    auto shortcuts = executor(standin);
    EXPECT_EQ(shortcuts.kinds(), (std::vector<JobKind> { JobKind::shortcutList, JobKind::shortcutRun }));
    EXPECT_EQ(shortcuts.capabilities(), QStringList { QStringLiteral("shortcuts") });
    EXPECT_EQ(awaitTask(shortcuts.describe(job(JobKind::shortcutList))), QStringLiteral("List the shortcuts on this Mac"));
    const Job run = job(JobKind::shortcutRun, { { QStringLiteral("name"), "Morning" } });
    EXPECT_EQ(awaitTask(shortcuts.describe(run)), QStringLiteral("Run the shortcut “Morning”"));
    EXPECT_EQ(awaitTask(shortcuts.approvalDetail(run)),
        (ApprovalDetail { QStringLiteral("Run the shortcut “Morning”"), std::nullopt, { QStringLiteral("Shortcuts") } }));
    // The key is the shortcut's name, so different shortcuts have different keys. A list job has
    // none.
    EXPECT_EQ(awaitTask(shortcuts.alwaysAllowKey(run)), QStringLiteral("Morning"));
    EXPECT_EQ(awaitTask(shortcuts.alwaysAllowKey(job(JobKind::shortcutList))), std::nullopt);
}
