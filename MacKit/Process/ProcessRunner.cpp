#include "MacKit/Process/ProcessRunner.h"

#include "DeviceBridge/Async/OneShot.h"

#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cmath>
#include <deque>
#include <mutex>
#include <set>
#include <signal.h>
#include <unistd.h>

namespace tandrel {

const QString ProcessRunner::defaultPath = QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin");

ProcessRunner::LaunchError::LaunchError(const QString& program, const QString& reason, bool missing)
    : LaunchError(QStringLiteral("“%1” could not be started: %2.").arg(program, reason).toStdString(), reason, missing)
{
}

ProcessRunner::LaunchError::LaunchError(const std::string& message, const QString& reason, bool missing)
    : std::runtime_error(message)
    , m_reason(reason)
    , m_missing(missing)
{
}

ProcessRunner::LaunchError ProcessRunner::LaunchError::unavailable(const QString& program)
{
    return LaunchError(QStringLiteral("“%1” isn't available on this computer.").arg(program).toStdString(),
        QStringLiteral("it isn't available on this computer"), true);
}

// Shared with every run in flight, so a run outlives neither its records nor its kill timers.
class ProcessRunner::State {
public:
    explicit State(Options options)
        : options(std::move(options))
    {
        if (!this->options.signal)
            this->options.signal = [](pid_t target, int number) { return ::kill(target, number); };
    }

    // A program is its own process group, whose id is the program's process id.
    void add(pid_t group)
    {
        std::lock_guard lock(mutex);
        running[group] = {};
        groups.insert(group);
    }

    bool remove(pid_t group)
    {
        std::lock_guard lock(mutex);
        const bool stopped = running[group].stopped;
        running.erase(group);
        pruneLocked();
        return stopped;
    }

    void end(pid_t group)
    {
        std::lock_guard lock(mutex);
        endLocked(group);
    }

    // A place among the programs that run at once: taken now (nothing to wait for), or a wait that
    // is resumed with true when a place passes to it and with false when the person stops it.
    std::optional<OneShot<bool>> takeTurn()
    {
        std::lock_guard lock(mutex);
        if (turns < maxRunning) {
            ++turns;
            return std::nullopt;
        }
        waiting.emplace_back();
        return waiting.back();
    }

    // Passes the place to the first program still waiting; one whose wait has ended is skipped.
    void passTurn()
    {
        std::lock_guard lock(mutex);
        while (!waiting.empty()) {
            OneShot<bool> next = waiting.front();
            waiting.pop_front();
            if (next.resume(true))
                return;
        }
        --turns;
    }

    CancellationToken currentStopToken()
    {
        std::lock_guard lock(mutex);
        return stopToken;
    }

    void stopAll()
    {
        CancellationToken stopped;
        {
            std::lock_guard lock(mutex);
            std::swap(stopped, stopToken);
            stopAllLocked();
        }
        // Outside the lock: its callbacks may ask for the fresh token.
        stopped.cancel();
    }

    void killRunning()
    {
        std::lock_guard lock(mutex);
        for (const auto& [group, run] : running)
            options.signal(-group, SIGKILL);
    }

    Options options;

private:
    struct Running {
        bool stopped = false;
        bool ending = false;
    };

    void stopAllLocked()
    {
        for (OneShot<bool>& wait : waiting)
            wait.resume(false);
        waiting.clear();
        pruneLocked();
        for (pid_t group : groups) {
            const auto it = running.find(group);
            if (it == running.end()) {
                terminateLocked(group);
                continue;
            }
            it->second.stopped = true;
            endLocked(group);
        }
    }

    void endLocked(pid_t group)
    {
        auto& run = running[group];
        if (run.ending)
            return;
        run.ending = true;
        terminateLocked(group);
    }

    // Terminate now; kill later whatever of the group is still there. The timer is armed on the
    // runner's own thread, whichever thread asked.
    void terminateLocked(pid_t group)
    {
        options.signal(-group, SIGTERM);
        QMetaObject::invokeMethod(&context, [this, group] {
            QTimer::singleShot(options.killDelay, &context, [this, group] {
                if (hasMembers(group))
                    options.signal(-group, SIGKILL);
            });
        });
    }

    bool hasMembers(pid_t group) { return options.signal(-group, 0) == 0 || errno == EPERM; }

    // A group whose every member is gone is forgotten, so its number is never signalled again.
    void pruneLocked()
    {
        for (auto it = groups.begin(); it != groups.end();) {
            if (!running.contains(*it) && !hasMembers(*it))
                it = groups.erase(it);
            else
                ++it;
        }
    }

    QObject context;
    std::mutex mutex;
    std::map<pid_t, Running> running;
    std::set<pid_t> groups;
    int turns = 0;
    std::deque<OneShot<bool>> waiting;
    CancellationToken stopToken;
};

ProcessRunner::ProcessRunner()
    : ProcessRunner(Options {})
{
}

ProcessRunner::ProcessRunner(Options options)
    : m_state(std::make_shared<State>(std::move(options)))
{
}

ProcessRunner::~ProcessRunner()
{
    m_state->killRunning();
}

void ProcessRunner::stopAll()
{
    m_state->stopAll();
}

CancellationToken ProcessRunner::stopToken() const
{
    return m_state->currentStopToken();
}

namespace {

std::chrono::milliseconds limitOf(double seconds)
{
    if (std::isnan(seconds) || seconds <= 0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(qint64(std::min(seconds * 1000.0, double(INT_MAX))));
}

// Most programs get only the path, so it is built once.
const QProcessEnvironment& onlyThePath()
{
    static const QProcessEnvironment environment = [] {
        QProcessEnvironment built;
        built.insert(QStringLiteral("PATH"), ProcessRunner::defaultPath);
        return built;
    }();
    return environment;
}

bool isMissing(const QString& program)
{
    if (QFileInfo(program).isAbsolute())
        return !QFileInfo::exists(program);
    return QStandardPaths::findExecutable(program).isEmpty();
}

// QProcess can name the wrong cause (a pipe it could not make reports a stale errno), so the usual
// causes are asked for again: the program's permission, then whether a pipe can be made at all.
QString launchFailureReason(const QString& program, const QString& reported)
{
    if (QFileInfo(program).isAbsolute() && ::access(QFile::encodeName(program).constData(), X_OK) != 0)
        return qt_error_string(errno);
    int ends[2];
    if (::pipe(ends) != 0)
        return qt_error_string(errno);
    ::close(ends[0]);
    ::close(ends[1]);
    return reported;
}

} // namespace

QCoro::Task<ProcessRunner::Output> ProcessRunner::run(QString program, QStringList arguments,
    std::optional<QString> stdinText, double timeoutSeconds, std::optional<Environment> environment,
    std::optional<QString> directory, qsizetype cap)
{
    QCoro::Task<ByteOutput> running = runForBytes(std::move(program), std::move(arguments), std::move(stdinText),
        timeoutSeconds, std::move(environment), std::move(directory), cap);
    const ByteOutput bytes = co_await std::move(running);
    Output output;
    output.status = bytes.status;
    output.standardOutput = QString::fromUtf8(bytes.standardOutput);
    output.standardError = QString::fromUtf8(bytes.standardError);
    output.truncated = bytes.truncated;
    output.timedOut = bytes.timedOut;
    output.stopped = bytes.stopped;
    co_return output;
}

QCoro::Task<ProcessRunner::ByteOutput> ProcessRunner::runForBytes(QString program, QStringList arguments,
    std::optional<QString> stdinText, double timeoutSeconds, std::optional<Environment> environment,
    std::optional<QString> directory, qsizetype cap)
{
    const std::shared_ptr<State> state = m_state;
    const std::chrono::milliseconds timeLimit = limitOf(timeoutSeconds);
    const QDeadlineTimer deadline(timeLimit, Qt::PreciseTimer);
    if (std::optional<OneShot<bool>> wait = state->takeTurn()) {
        const std::optional<bool> turn = co_await wait->wait({}, timeLimit);
        if (!turn || !*turn) {
            ByteOutput waited;
            (turn ? waited.stopped : waited.timedOut) = true;
            co_return waited;
        }
    }
    // The place passes on however this run ends.
    const auto passTurn = qScopeGuard([state] { state->passTurn(); });

    // Declared before the process, so they outlive every signal it can still send.
    ByteOutput output;
    qsizetype total = 0;
    pid_t group = 0;
    bool ending = false;
    QTimer limit;

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (environment) {
        QProcessEnvironment processEnvironment;
        for (const auto& [name, value] : *environment)
            processEnvironment.insert(name, value);
        process.setProcessEnvironment(processEnvironment);
    } else {
        process.setProcessEnvironment(onlyThePath());
    }
    if (directory)
        process.setWorkingDirectory(*directory);
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    process.start(QIODevice::ReadWrite);
    // Bounded by the exec of the child: Qt reports its outcome through a pipe at once.
    if (!process.waitForStarted(-1))
        throw LaunchError(program, launchFailureReason(program, process.errorString()), isMissing(program));
    group = pid_t(process.processId());
    state->add(group);

    const auto endProgram = [&] {
        if (ending)
            return;
        ending = true;
        state->end(group);
    };
    const auto take = [&](QProcess::ProcessChannel channel) {
        process.setReadChannel(channel);
        QByteArray chunk = process.readAll();
        const qsizetype room = cap - total;
        if (chunk.size() > room) {
            chunk.truncate(room);
            output.truncated = true;
            endProgram();
        }
        total += chunk.size();
        (channel == QProcess::StandardOutput ? output.standardOutput : output.standardError) += chunk;
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [&] { take(QProcess::StandardOutput); });
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] { take(QProcess::StandardError); });

    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        output.timedOut = true;
        endProgram();
    });
    limit.start(std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));

    if (stdinText)
        process.write(stdinText->toUtf8());
    process.closeWriteChannel();

    if (process.state() != QProcess::NotRunning)
        co_await qCoro(&process, &QProcess::finished);
    limit.stop();
    take(QProcess::StandardOutput);
    take(QProcess::StandardError);
    QObject::disconnect(&process, nullptr, nullptr, nullptr);

    output.stopped = state->remove(group);
    // A program ended by a signal reports the signal's number, never 0.
    output.status = std::int32_t(process.exitCode());
    co_return output;
}

} // namespace tandrel
