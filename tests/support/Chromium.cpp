#include "Chromium.h"

#include "TestCertificates.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <stdexcept>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace tandrel::test {

namespace {

// The base64 SHA-256 of the server key's SubjectPublicKeyInfo, the form the flag takes.
QString serverKeyHash()
{
    const QByteArray publicKey = TestCertificates::trusted().serverCertificate.publicKey().toDer();
    return QString::fromLatin1(QCryptographicHash::hash(publicKey, QCryptographicHash::Sha256).toBase64());
}

} // namespace

Chromium::Chromium(const QList<HostRule>& rules)
{
    const QString program = QStandardPaths::findExecutable(u"chromium"_s);
    if (program.isEmpty())
        throw std::runtime_error("chromium is not installed (scripts/setup installs it)");
    QStringList map;
    for (const HostRule& rule : rules)
        map << u"MAP %1 127.0.0.1:%2"_s.arg(rule.hosts).arg(rule.port);
    map << u"MAP * ~NOTFOUND"_s;
    QStringList arguments { u"--headless"_s, u"--disable-gpu"_s, u"--disable-quic"_s, u"--no-first-run"_s,
        u"--disable-background-networking"_s, u"--disable-component-update"_s, u"--disable-sync"_s,
        u"--disable-default-apps"_s, u"--user-data-dir="_s + m_profile.path(), u"--remote-debugging-port=0"_s,
        u"--host-resolver-rules="_s + map.join(u", "_s), u"--ignore-certificate-errors-spki-list="_s + serverKeyHash(),
        u"about:blank"_s };
    // Chromium refuses to start as root with its sandbox; nobody else needs it off.
    if (geteuid() == 0)
        arguments << u"--no-sandbox"_s;
    // Chromium keeps its singleton socket in a folder of the temporary folder that it leaves behind
    // when it is ended: inside the profile, that folder goes with it.
    const QString temporary = m_profile.filePath(u"tmp"_s);
    QDir().mkpath(temporary);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TMPDIR"_s, temporary);
    m_process.setProcessEnvironment(environment);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(program, arguments);
    if (!m_process.waitForStarted())
        throw std::runtime_error("chromium did not start: " + m_process.errorString().toStdString());

    QFile portFile(m_profile.filePath(u"DevToolsActivePort"_s));
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (portFile.open(QIODevice::ReadOnly)) {
            m_port = quint16(portFile.readLine().trimmed().toUInt());
            portFile.close();
            if (m_port != 0)
                return;
        }
        QThread::msleep(50);
    }
    m_process.kill();
    m_process.waitForFinished();
    throw std::runtime_error("chromium never opened its DevTools port");
}

Chromium::~Chromium()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

} // namespace tandrel::test
