#include "MacKit/Process/ProcessRunner.h"

#include "support/Await.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>

using namespace tandrel;
using namespace std::chrono_literals;

namespace {

const QString sh = QStringLiteral("/bin/sh");

ProcessRunner::Output runSync(ProcessRunner& runner, const QString& script, std::optional<QString> stdinText = {},
    double timeout = 30, std::optional<ProcessRunner::Environment> environment = {},
    std::optional<QString> directory = {})
{
    return awaitTask(runner.run(sh, { QStringLiteral("-c"), script }, stdinText, timeout, environment, directory));
}

// Keeps the event loop turning until the condition holds; the deadline only stops a broken test.
template <class Condition> bool waitUntil(Condition condition)
{
    QDeadlineTimer deadline(20s);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// A process that is gone or only waits to be reaped by someone else no longer runs.
bool isRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

struct SignalLog {
    std::mutex mutex;
    std::vector<std::pair<pid_t, int>> sent;
    // Holds the terminate signal back until the program is ready for it.
    std::function<void()> beforeTerminate;

    ProcessRunner::Options options(std::chrono::milliseconds killDelay)
    {
        return { killDelay, [this](pid_t target, int number) {
                    if (number == SIGTERM && beforeTerminate)
                        beforeTerminate();
                    if (number != 0) {
                        std::lock_guard lock(mutex);
                        sent.emplace_back(target, number);
                    }
                    return ::kill(target, number);
                } };
    }
    std::vector<int> numbers()
    {
        std::lock_guard lock(mutex);
        std::vector<int> result;
        for (const auto& entry : sent)
            result.push_back(entry.second);
        return result;
    }
};

} // namespace

TEST(ProcessRunner, reportsOutputAndExitStatus)
{
    ProcessRunner runner;
    const auto output = runSync(runner, QStringLiteral("printf 'out\\n'; printf 'err\\n' >&2; exit 3"));
    EXPECT_EQ(output, (ProcessRunner::Output { 3, QStringLiteral("out\n"), QStringLiteral("err\n") }));
}

TEST(ProcessRunner, writesStandardInputAndAlwaysClosesIt)
{
    ProcessRunner runner;
    // Without a text, standard input is closed at once, so cat ends instead of waiting for the limit.
    const struct {
        const char* name;
        std::optional<QString> input;
        QString expected;
    } cases[] = {
        { "text", QStringLiteral("héllo\nwörld"), QStringLiteral("héllo\nwörld") },
        { "empty text", QString(), QString() },
        { "none", std::nullopt, QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto output = runSync(runner, QStringLiteral("cat"), c.input, 10);
        EXPECT_FALSE(output.timedOut);
        EXPECT_EQ(output.standardOutput, c.expected);
    }
}

TEST(ProcessRunner, givesOnlyThePathUnlessGivenAnEnvironment)
{
    qputenv("TANDREL_RUNNER_TEST_SECRET", "leak");
    ProcessRunner runner;
    EXPECT_EQ(awaitTask(runner.run(QStringLiteral("/usr/bin/env"), {})).standardOutput,
        QStringLiteral("PATH=/usr/bin:/bin:/usr/sbin:/sbin\n"));
    EXPECT_EQ(awaitTask(runner.run(QStringLiteral("/usr/bin/env"), {}, {}, 10,
                                 ProcessRunner::Environment { { QStringLiteral("LANG"), QStringLiteral("C") } }))
                  .standardOutput,
        QStringLiteral("LANG=C\n"));
    qunsetenv("TANDREL_RUNNER_TEST_SECRET");
}

TEST(ProcessRunner, runsInTheGivenFolder)
{
    QTemporaryDir folder;
    ProcessRunner runner;
    const auto output = awaitTask(runner.run(QStringLiteral("/bin/pwd"), { QStringLiteral("-P") }, {}, 10, {}, folder.path()));
    EXPECT_EQ(output.standardOutput.trimmed(), QFileInfo(folder.path()).canonicalFilePath());
}

TEST(ProcessRunner, timeLimitTerminatesThenKillsAProgramThatIgnoresTerminate)
{
    QTemporaryDir folder;
    const QString ready = folder.filePath(QStringLiteral("ready"));
    SignalLog log;
    log.beforeTerminate = [&] {
        QDeadlineTimer deadline(20s);
        while (!QFile::exists(ready) && !deadline.hasExpired())
            QThread::msleep(5);
    };
    ProcessRunner runner(log.options(50ms));
    // The shell and its sleeps ignore the terminate signal; only the kill that follows ends them.
    const auto output = runSync(runner,
        QStringLiteral("trap '' TERM; touch '%1'; while :; do sleep 0.05; done").arg(ready), {}, 0.2);
    EXPECT_TRUE(output.timedOut);
    EXPECT_FALSE(output.truncated);
    EXPECT_FALSE(output.stopped);
    EXPECT_EQ(output.status, SIGKILL);
    EXPECT_EQ(log.numbers(), (std::vector<int> { SIGTERM, SIGKILL }));
    for (const auto& [target, number] : log.sent)
        EXPECT_LT(target, 0) << "signals go to the program's process group";
}

TEST(ProcessRunner, programThatEndsOnTerminateIsNotKilled)
{
    SignalLog log;
    ProcessRunner runner(log.options(50ms));
    const auto output = runSync(runner, QStringLiteral("exec sleep 30"), {}, 0.1);
    EXPECT_TRUE(output.timedOut);
    EXPECT_EQ(output.status, SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return !log.numbers().empty(); }));
    // Past the kill delay: the group is empty by then, so no kill follows.
    QDeadlineTimer past(150ms);
    waitUntil([&] { return past.hasExpired(); });
    EXPECT_EQ(log.numbers(), (std::vector<int> { SIGTERM }));
}

TEST(ProcessRunner, capsStandardOutputAndErrorTogetherAndEndsTheProgram)
{
    ProcessRunner runner;
    const auto output = runSync(runner,
        QStringLiteral("head -c 200000 /dev/zero | tr '\\0' a; head -c 200000 /dev/zero | tr '\\0' b >&2; sleep 30"), {}, 20);
    EXPECT_TRUE(output.truncated);
    EXPECT_FALSE(output.timedOut) << "the cap, not the limit, ended it";
    EXPECT_NE(output.status, 0);
    EXPECT_EQ(output.standardOutput.size() + output.standardError.size(), ProcessRunner::outputCap);
    EXPECT_EQ(output.standardOutput, QString(200000, QLatin1Char('a')));
}

TEST(ProcessRunner, outputOfExactlyTheCapIsWhole)
{
    ProcessRunner runner;
    const auto output = runSync(runner, QStringLiteral("head -c 262144 /dev/zero | tr '\\0' a"));
    EXPECT_FALSE(output.truncated);
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(output.standardOutput.size(), ProcessRunner::outputCap);
}

TEST(ProcessRunner, stopAllEndsAShellAndTheProgramItStarted)
{
    QTemporaryDir folder;
    const QString pidFile = folder.filePath(QStringLiteral("child"));
    SignalLog log;
    ProcessRunner runner(log.options(100ms));
    auto task = runner.run(sh, { QStringLiteral("-c"), QStringLiteral("sleep 1000 & echo $! > '%1'; wait").arg(pidFile) });
    std::optional<ProcessRunner::Output> output;
    auto done = task.then([&](ProcessRunner::Output result) { output = result; });
    ASSERT_TRUE(waitUntil([&] { return QFile(pidFile).size() > 0; }));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 grandchild = file.readAll().trimmed().toLongLong();
    ASSERT_TRUE(isRunning(grandchild));

    runner.stopAll();
    ASSERT_TRUE(waitUntil([&] { return output.has_value(); }));
    EXPECT_TRUE(output->stopped);
    EXPECT_FALSE(output->timedOut);
    EXPECT_NE(output->status, 0);
    EXPECT_TRUE(waitUntil([&] { return !isRunning(grandchild); }));
}

TEST(ProcessRunner, stopAllReachesWhatOutlivedItsProgram)
{
    QTemporaryDir folder;
    const QString pidFile = folder.filePath(QStringLiteral("child"));
    ProcessRunner runner(ProcessRunner::Options { 100ms });
    // The shell ends at once; its background child keeps the process group alive.
    const auto output = runSync(runner,
        QStringLiteral("sleep 1000 > /dev/null 2>&1 & echo $! > '%1'").arg(pidFile));
    EXPECT_FALSE(output.stopped);
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 grandchild = file.readAll().trimmed().toLongLong();
    ASSERT_TRUE(isRunning(grandchild));

    runner.stopAll();
    EXPECT_TRUE(waitUntil([&] { return !isRunning(grandchild); }));
}

TEST(ProcessRunner, missingOrUnrunnableProgramIsALaunchError)
{
    QTemporaryDir folder;
    QFile plain(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a program");
    plain.close();
    ProcessRunner runner;
    for (const QString& program : { QStringLiteral("/nonexistent/program"), plain.fileName() }) {
        SCOPED_TRACE(program.toStdString());
        EXPECT_THROW(awaitTask(runner.run(program, {})), ProcessRunner::LaunchError);
    }
}

TEST(ProcessRunner, leavesNoZombie)
{
    ProcessRunner runner;
    const auto output = runSync(runner, QStringLiteral("echo $$"));
    const qint64 pid = output.standardOutput.trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(pid))) << "the program was reaped";
}

TEST(ProcessRunner, stopAllFromAnotherThreadStillKillsWhatIgnoresTerminate)
{
    QTemporaryDir folder;
    const QString ready = folder.filePath(QStringLiteral("ready"));
    SignalLog log;
    ProcessRunner runner(log.options(50ms));
    std::optional<ProcessRunner::Output> output;
    auto task = runner.run(sh, { QStringLiteral("-c"),
                                   QStringLiteral("trap '' TERM; touch '%1'; while :; do sleep 0.05; done").arg(ready) })
                    .then([&](ProcessRunner::Output result) { output = result; });
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(ready); }));
    std::thread([&] { runner.stopAll(); }).join();
    ASSERT_TRUE(waitUntil([&] { return output.has_value(); }));
    EXPECT_TRUE(output->stopped);
    EXPECT_EQ(output->status, SIGKILL);
    EXPECT_EQ(log.numbers(), (std::vector<int> { SIGTERM, SIGKILL }));
}
