#include "MacKit/Process/ProcessRunner.h"

#include "support/Await.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <signal.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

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

TEST(ProcessRunner, givesTheBytesAsTheyCameOrTheirText)
{
    ProcessRunner runner;
    // Not UTF-8 on both streams, with a sequence cut by the end of the stream.
    const QString script = QStringLiteral("printf 'a\\377\\303\\251'; printf 'b\\303' >&2; exit 2");
    const auto bytes = awaitTask(runner.runForBytes(sh, { QStringLiteral("-c"), script }));
    EXPECT_EQ(bytes, (ProcessRunner::ByteOutput { 2, QByteArray("a\377\303\251"), QByteArray("b\303") }));
    const auto text = awaitTask(runner.run(sh, { QStringLiteral("-c"), script }));
    EXPECT_EQ(text, (ProcessRunner::Output { 2, QStringLiteral("a\uFFFD\u00E9"), QStringLiteral("b\uFFFD") }));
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

TEST(ProcessRunner, aCapOfTheCallersOwnReplacesTheDefault)
{
    const struct {
        const char* name;
        qsizetype cap;
        int bytes;
        bool truncated;
    } cases[] = {
        { "a small cap ends a short answer", 1000, 1001, true },
        { "a small cap keeps an answer of its size", 1000, 1000, false },
        { "a large cap keeps what the default would cut", 1 << 20, int(ProcessRunner::outputCap) + 1, false },
    };
    ProcessRunner runner;
    for (const auto& c : cases) {
        // A program that would go on after a cut answer shows that the cap, not its end, stopped it.
        const QString script = QStringLiteral("head -c %1 /dev/zero | tr '\\0' a").arg(c.bytes)
            + (c.truncated ? QStringLiteral("; exec sleep 30") : QString());
        const auto output = awaitTask(runner.run(sh, { QStringLiteral("-c"), script }, {}, 20, {}, {}, c.cap));
        EXPECT_EQ(output.truncated, c.truncated) << c.name;
        EXPECT_FALSE(output.timedOut) << c.name << ": the cap, not the limit, ends it";
        EXPECT_EQ(output.standardOutput.size(), std::min<qsizetype>(c.bytes, c.cap)) << c.name;
    }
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

// Lowers the limit of open files to the lowest free descriptor, so that no new one can be made
// (a new descriptor always takes the lowest free number), until it ends.
class NoFileDescriptorsLeft {
public:
    NoFileDescriptorsLeft()
    {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &m_saved), 0);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit low = m_saved;
        low.rlim_cur = rlim_t(lowestFree);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    }
    ~NoFileDescriptorsLeft() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }

private:
    rlimit m_saved {};
};

std::optional<ProcessRunner::LaunchError> launchErrorOf(ProcessRunner& runner, const QString& program)
{
    try {
        awaitTask(runner.run(program, {}));
    } catch (const ProcessRunner::LaunchError& error) {
        return error;
    }
    return std::nullopt;
}

TEST(ProcessRunner, aLaunchErrorSaysWhetherTheProgramIsMissing)
{
    QTemporaryDir folder;
    QFile plain(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a program");
    plain.close();
    ProcessRunner runner;
    const struct {
        const char* name;
        QString program;
        bool missing;
        QString reason;
    } cases[] = {
        { "no such file", QStringLiteral("/nonexistent/program"), true, QStringLiteral("No such file or directory") },
        { "no such program on the path", QStringLiteral("tandrel-no-such-program"), true, {} },
        { "not executable", plain.fileName(), false, QStringLiteral("Permission denied") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto error = launchErrorOf(runner, c.program);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->isMissing(), c.missing);
        if (!c.reason.isEmpty())
            EXPECT_EQ(error->reason(), c.reason);
    }

    std::optional<ProcessRunner::LaunchError> error;
    {
        const NoFileDescriptorsLeft exhausted;
        error = launchErrorOf(runner, sh);
    }
    ASSERT_TRUE(error) << "a program started without file descriptors";
    EXPECT_FALSE(error->isMissing());
    EXPECT_EQ(error->reason(), QStringLiteral("Too many open files"));
}

TEST(ProcessRunner, runsAtMostEightProgramsAtOnceAndTheRestInTurn)
{
    QTemporaryDir folder;
    const QString go = folder.filePath(QStringLiteral("go"));
    ProcessRunner runner(ProcessRunner::Options { 100ms });
    const int count = ProcessRunner::maxRunning + 2;
    std::vector<std::optional<ProcessRunner::Output>> outputs(count);
    std::vector<QCoro::Task<>> runs;
    const auto started = [&] { return QDir(folder.path()).entryList({ QStringLiteral("started.*") }, QDir::Files).size(); };
    for (int i = 0; i < count; ++i) {
        // The last one may wait only briefly: its time limit passes while it waits for its turn.
        const double limit = i == count - 1 ? 0.3 : 30;
        const QString script = QStringLiteral("touch '%1/started.%2'; while [ ! -e '%3' ]; do sleep 0.01; done")
                                   .arg(folder.path())
                                   .arg(i)
                                   .arg(go);
        runs.push_back(runner.run(sh, { QStringLiteral("-c"), script }, {}, limit)
                           .then([&outputs, i](ProcessRunner::Output output) { outputs[i] = output; }));
    }
    ASSERT_TRUE(waitUntil([&] { return started() == ProcessRunner::maxRunning; }));
    ASSERT_TRUE(waitUntil([&] { return outputs[count - 1].has_value(); }));
    EXPECT_TRUE(outputs[count - 1]->timedOut);
    EXPECT_EQ(started(), ProcessRunner::maxRunning) << "more programs ran at once";

    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitUntil([&] { return std::all_of(outputs.begin(), outputs.end(), [](const auto& o) { return o.has_value(); }); }));
    for (int i = 0; i < count - 1; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outputs[i]->status, 0);
        EXPECT_FALSE(outputs[i]->timedOut);
    }
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("started.%1").arg(count - 1))))
        << "a program whose time limit passed in the queue never starts";
}

TEST(ProcessRunner, stopAllAlsoEndsTheWaitOfProgramsNotYetStarted)
{
    QTemporaryDir folder;
    ProcessRunner runner(ProcessRunner::Options { 100ms });
    std::vector<std::optional<ProcessRunner::Output>> outputs(ProcessRunner::maxRunning + 1);
    std::vector<QCoro::Task<>> runs;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const QString script = QStringLiteral("touch '%1/started.%2'; exec sleep 30").arg(folder.path()).arg(i);
        runs.push_back(runner.run(sh, { QStringLiteral("-c"), script })
                           .then([&outputs, i](ProcessRunner::Output output) { outputs[i] = output; }));
    }
    ASSERT_TRUE(waitUntil([&] {
        return QDir(folder.path()).entryList(QDir::Files).size() == size_t(ProcessRunner::maxRunning);
    }));
    runner.stopAll();
    ASSERT_TRUE(waitUntil([&] { return std::all_of(outputs.begin(), outputs.end(), [](const auto& o) { return o.has_value(); }); }));
    for (const auto& output : outputs)
        EXPECT_TRUE(output->stopped);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), size_t(ProcessRunner::maxRunning))
        << "the waiting program never started";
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

TEST(ProcessRunner, stopAllCancelsTheStopTokenOnceAndHandsOutAFreshOne)
{
    ProcessRunner runner;
    const CancellationToken first = runner.stopToken();
    EXPECT_EQ(runner.stopToken(), first) << "every caller before a stop shares one token";
    EXPECT_FALSE(first.isCancelled());

    std::thread([&] { runner.stopAll(); }).join();
    EXPECT_TRUE(first.isCancelled());
    const CancellationToken second = runner.stopToken();
    EXPECT_FALSE(second.isCancelled()) << "a job started after the stop is not stopped by it";
    EXPECT_FALSE(second == first);

    runner.stopAll();
    EXPECT_TRUE(second.isCancelled());
}
