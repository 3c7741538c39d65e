#include "DeviceBridge/Cloud/TLSConfiguration.h"

#include <QList>
#include <QSslCertificate>
#include <QtDebug>

#include <mutex>

namespace tandrel {

QSslConfiguration TLSConfiguration::standard()
{
    // Reading the system's authorities is slow, so the list is kept until SSL_CERT_FILE changes.
    static std::mutex mutex;
    static std::optional<QByteArray> cachedFor;
    static QList<QSslCertificate> authorities;

    const QByteArray certFile = qgetenv("SSL_CERT_FILE");
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (certFile.isEmpty())
        return configuration; // Qt loads the system's authorities itself

    std::lock_guard lock(mutex);
    if (cachedFor != certFile) {
        // Adding any certificate stops Qt's own loading of the system's ones, so both are listed here.
        authorities = QSslConfiguration::systemCaCertificates()
            + QSslCertificate::fromPath(QString::fromLocal8Bit(certFile), QSsl::Pem);
        cachedFor = certFile;
    }
    configuration.setCaCertificates(authorities);
    return configuration;
}

void TLSConfiguration::logRefusal(const QString& host, const QString& reason)
{
    qWarning().noquote() << QStringLiteral("TLS with %1 failed: %2").arg(host, reason);
}

} // namespace tandrel
