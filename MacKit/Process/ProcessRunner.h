#pragma once

#include "DeviceBridge/Async/CancellationToken.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/types.h>

namespace tandrel {

// Runs outside programs with pipes, a time limit and an output cap, each in a process group of its
// own, so that the person's stop command ends a program and everything it started. At most
// `maxRunning` programs run at once; the others wait for their turn within their own time limit.
class ProcessRunner {
public:
    using Environment = std::map<QString, QString>;

    // `standardOutput` and `standardError` are the streams, as texts (Output) or as the bytes the
    // program wrote (ByteOutput); the names `stdout` and `stderr` are macros of the C library.
    template <typename Stream>
    struct Streams {
        std::int32_t status = 0;
        Stream standardOutput;
        Stream standardError;
        bool truncated = false;
        bool timedOut = false;
        bool stopped = false;
        bool operator==(const Streams&) const = default;
    };
    using Output = Streams<QString>;
    using ByteOutput = Streams<QByteArray>;

    // The program could not be started: a missing file, no execute permission, a bad folder, no
    // file descriptors left. Only the first means the program is not on this computer.
    class LaunchError : public std::runtime_error {
    public:
        LaunchError(const QString& program, const QString& reason, bool missing);
        // A program this computer has no path for: missing, and said so in its own words.
        static LaunchError unavailable(const QString& program);
        QString message() const { return QString::fromUtf8(what()); }
        const QString& reason() const { return m_reason; }
        bool isMissing() const { return m_missing; }

    private:
        LaunchError(const std::string& message, const QString& reason, bool missing);

        QString m_reason;
        bool m_missing;
    };

    struct Options {
        // Between the terminate signal and the kill signal to a program that still runs.
        std::chrono::milliseconds killDelay { 2000 };
        // Sends a signal to a process or, with a negative id, to a process group; tests watch it.
        std::function<int(pid_t, int)> signal;
    };

    static constexpr qsizetype outputCap = 262144;
    static constexpr int maxRunning = 8;
    static const QString defaultPath;

    ProcessRunner();
    explicit ProcessRunner(Options options);
    ~ProcessRunner();
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    // Standard input gets the text's UTF-8 bytes when one is given and is closed in every case.
    // Without an environment the program sees only PATH=defaultPath; without a folder none is set.
    // A time limit that passes, or a stop, before the program's turn comes gives timedOut or stopped
    // without starting it. Both streams together keep at most `cap` bytes; more ends the program.
    // The streams are read as UTF-8, bytes that are not as U+FFFD. Throws LaunchError when the
    // program cannot be started.
    QCoro::Task<Output> run(QString program, QStringList arguments, std::optional<QString> stdinText = std::nullopt,
        double timeoutSeconds = 60, std::optional<Environment> environment = std::nullopt,
        std::optional<QString> directory = std::nullopt, qsizetype cap = outputCap);
    // As run, with the streams as they came, for a caller that reads large answers itself and
    // would only pay for a text it never uses.
    QCoro::Task<ByteOutput> runForBytes(QString program, QStringList arguments,
        std::optional<QString> stdinText = std::nullopt, double timeoutSeconds = 60,
        std::optional<Environment> environment = std::nullopt, std::optional<QString> directory = std::nullopt,
        qsizetype cap = outputCap);

    // Ends every running program and every process group this runner started that still has
    // members: terminate now, kill after the delay; programs still waiting for their turn never
    // start. Callable from any thread; never fails.
    void stopAll();
    // Cancelled by the next stopAll, which then hands out a fresh token: a job waiting between two
    // programs ends with the programs it would have run.
    CancellationToken stopToken() const;

private:
    class State;
    std::shared_ptr<State> m_state;
};

} // namespace tandrel
