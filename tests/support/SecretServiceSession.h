#pragma once

#include <QString>

#include <filesystem>
#include <sys/types.h>

namespace tandrel::test {

// A Secret Service of the test's own: gnome-keyring-daemon on a private session bus
// (dbus-run-session), with its keyrings in a temporary folder, never the person's. It has both the
// "session" collection and an unlocked default one. Started on first use and stopped when the program
// ends; if the program dies instead, the closed pipe tells the session to stop by itself.
class SecretServiceSession {
public:
    // The one session of this program. Starting it points the program's session bus at it
    // (DBUS_SESSION_BUS_ADDRESS), so it must come before anything in the program talks to the bus.
    static SecretServiceSession& shared();

    bool started() const { return !m_busAddress.isEmpty(); }
    // What went wrong, with the daemon's own log, when it did not start.
    const QString& failure() const { return m_failure; }
    // For programs a test starts, which find the service through the same variable.
    const QString& busAddress() const { return m_busAddress; }

    SecretServiceSession(const SecretServiceSession&) = delete;
    SecretServiceSession& operator=(const SecretServiceSession&) = delete;
    ~SecretServiceSession();

private:
    SecretServiceSession();
    void start();
    void stop();

    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    int m_keepAlive = -1; // closing it ends the session
    QString m_busAddress;
    QString m_failure;
};

} // namespace tandrel::test
