/*
 * Runs a keyring daemon on a private bus in a child process, whose life hangs on a pipe held by
 * this program. start makes the folder, spawns the script, waits for its one line of answer and
 * then publishes the bus address; stop closes the pipe, reaps the child and deletes the folder.
 * The address is kept only as the last step of start, so a non-empty one means that every step
 * before it worked. A failure leaves its text in m_failure and throws nothing.
 */
#include "support/SecretServiceSession.h"

#include <QByteArray>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tandrel::test {

namespace {

// Runs inside the private bus: starts the daemon, waits until it owns the service's name, reports the
// bus address, then holds the session until its standard input closes (the test program ended or died)
// and removes the session's folder, which nobody else would remove after a crash.
// The daemon makes a login keyring, unlocked with a throwaway password, that serves as the default
// collection, as a desktop login does.
constexpr const char* sessionScript = R"(
printf '%s' throwaway | gnome-keyring-daemon --foreground --components=secrets --unlock >>"$1" 2>&1 &
daemon=$!
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>>"$1" | grep -q 'boolean true'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ] || ! kill -0 "$daemon" 2>/dev/null; then
        echo failed
        exit 1
    fi
    sleep 0.05
done
echo "ready $DBUS_SESSION_BUS_ADDRESS"
read -r _
kill "$daemon"
wait "$daemon"
rm -rf "$2"
)";

// Longer than the script's own patience: its 600 tries sleep 0.05 s each, 30 s in all, so a daemon
// that stays away is normally reported as "failed" before this runs out.
constexpr auto startLimit = std::chrono::seconds(60);
constexpr auto stopLimit = std::chrono::seconds(10);

QString readLog(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return QString::fromStdString(text.str());
}

} // namespace

SecretServiceSession& SecretServiceSession::shared()
{
    // Built on the first call, once even if several threads call together, and destroyed at a
    // normal exit, which runs stop().
    static SecretServiceSession session;
    return session;
}

SecretServiceSession::SecretServiceSession()
{
    start();
}

SecretServiceSession::~SecretServiceSession()
{
    stop();
}

void SecretServiceSession::start()
{
    // mkdtemp writes the final name over the X's, so it needs a writable string and leaves the
    // real path in it.
    std::string folder = (std::filesystem::temp_directory_path() / "tandrel-keyring-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        m_failure = QStringLiteral("could not make a temporary folder");
        return;
    }
    m_folder = folder;
    for (const char* sub : { "data", "config", "cache", "runtime" })
        std::filesystem::create_directory(m_folder / sub);
    // A runtime folder is expected to be open to its owner only (mode 0700).
    std::filesystem::permissions(m_folder / "runtime", std::filesystem::perms::owner_all);
    const std::string log = (m_folder / "session.log").string();

    int input[2];
    int output[2];
    // Close-on-exec drops these descriptors in the child, which keeps just the copies made below
    // as its standard input and output. A write end of `input` left open in the child would keep
    // its `read` from ever seeing the end of file.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
        m_failure = QStringLiteral("could not make pipes");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // Appending lets this stream and the script's own >> redirections share one log without
    // overwriting each other.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);

    // The daemon keeps its keyrings and its control socket under these folders, never the person's.
    const std::vector<std::string> arguments {
        "env",
        "XDG_DATA_HOME=" + (m_folder / "data").string(),
        "XDG_CONFIG_HOME=" + (m_folder / "config").string(),
        "XDG_CACHE_HOME=" + (m_folder / "cache").string(),
        "XDG_RUNTIME_DIR=" + (m_folder / "runtime").string(),
        "dbus-run-session", "--", "sh", "-c", sessionScript, "session", log, m_folder.string(),
    };
    // The pointers lead into `arguments`, which must stay alive and unchanged until the spawn has
    // returned.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&m_pid, "env", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // With the parent's copy of the write end closed, the read below meets the end of file if the
    // session dies early, instead of waiting out the whole limit.
    close(output[1]);
    m_keepAlive = input[1];
    // posix_spawnp returns the error number itself and leaves no usable pid on failure; -1 keeps
    // stop() from waiting for a process that isn't there.
    if (spawned != 0) {
        m_pid = -1;
        close(output[0]);
        m_failure = QStringLiteral("could not start dbus-run-session: %1").arg(QString::fromLocal8Bit(strerror(spawned)));
        return;
    }

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + startLimit;
    // The line may arrive in pieces, so they are gathered up to the newline. The 200 ms poll makes
    // the loop look at the deadline even when nothing comes.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready { output[0], POLLIN, 0 };
        if (poll(&ready, 1, 200) <= 0)
            continue;
        char buffer[512];
        const ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, size_t(got));
    }
    close(output[0]);

    const std::string prefix = "ready ";
    if (line.rfind(prefix, 0) != 0 || line.find('\n') == std::string::npos) {
        // The log is read before stop(), which deletes the folder it lies in.
        m_failure = QStringLiteral("the keyring daemon did not start (%1): %2")
                        .arg(QString::fromStdString(line).trimmed(), readLog(log));
        stop();
        return;
    }
    // "ready unix:path=/x\n" has its newline at 18, and 18 - 6 leaves the 12 characters
    // "unix:path=/x".
    const std::string address = line.substr(prefix.size(), line.find('\n') - prefix.size());
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    m_busAddress = QString::fromStdString(address);
}

// May run twice, after a failed start and again in the destructor: each part resets its member, so
// the second run finds nothing to do.
void SecretServiceSession::stop()
{
    if (m_keepAlive >= 0) {
        close(m_keepAlive);
        m_keepAlive = -1;
    }
    if (m_pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + stopLimit;
        int status = 0;
        // waitpid answers 0 while the child still runs. Past the limit the child is killed, and
        // the blocking wait then reaps it so that no zombie stays.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_pid = -1;
    }
    if (!m_folder.empty()) {
        std::error_code ignored;
        // The script may have removed the folder already. The error_code form reports a failure
        // without throwing, which matters because the destructor comes through here.
        std::filesystem::remove_all(m_folder, ignored);
        m_folder.clear();
    }
    m_busAddress.clear();
}

} // namespace tandrel::test
