#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tandrel::test {

// Headless Chromium with a fresh profile, its DevTools on a port it picks itself, and host rules
// that send the named hosts to local ports and every other host nowhere, so addresses carry no port
// and nothing leaves the machine. It trusts the test service's certificate by its key alone.
class Chromium {
public:
    struct HostRule {
        QString hosts; // "*.example", "vault.bitwarden.com"
        quint16 port;  // on 127.0.0.1
    };

    // Throws std::runtime_error when Chromium does not start.
    explicit Chromium(const QList<HostRule>& rules);
    ~Chromium();
    Chromium(const Chromium&) = delete;
    Chromium& operator=(const Chromium&) = delete;

    quint16 devToolsPort() const { return m_port; }

private:
    QTemporaryDir m_profile;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace tandrel::test
