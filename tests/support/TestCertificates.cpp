#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace tandrel::test {

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

void openssl(const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder().path());
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("openssl " + arguments.join(' ').toStdString() + " failed: "
                                 + process.readAllStandardError().toStdString());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

TestAuthority make(const QString& name)
{
    const QString dir = folder().path() + '/';
    const QString ca = name + "-ca", server = name + "-server";
    const QStringList ecKey { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes" };
    openssl(QStringList { "req", "-x509" } + ecKey
            + QStringList { "-keyout", ca + ".key", "-out", ca + ".pem", "-days", "2", "-subj",
                            "/CN=Tandrel test authority " + name, "-addext", "basicConstraints=critical,CA:TRUE",
                            "-addext", "keyUsage=critical,keyCertSign,cRLSign" });
    openssl(QStringList { "req" } + ecKey
            + QStringList { "-keyout", server + ".key", "-out", server + ".csr", "-subj", "/CN=127.0.0.1" });
    QFile extensions(dir + server + ".ext");
    if (!extensions.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the certificate extensions");
    extensions.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n"
                     "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    extensions.close();
    openssl({ "x509", "-req", "-in", server + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial",
              "-days", "2", "-extfile", server + ".ext", "-out", server + ".pem" });

    TestAuthority authority;
    authority.caFile = dir + ca + ".pem";
    authority.ca = QSslCertificate(readFile(authority.caFile));
    authority.serverCertificate = QSslCertificate(readFile(dir + server + ".pem"));
    authority.serverKey = QSslKey(readFile(dir + server + ".key"), QSsl::Ec);
    if (authority.ca.isNull() || authority.serverCertificate.isNull() || authority.serverKey.isNull())
        throw std::runtime_error("openssl made certificates Qt cannot read");
    return authority;
}

} // namespace

const TestAuthority& TestCertificates::trusted()
{
    static const TestAuthority authority = make(QStringLiteral("trusted"));
    return authority;
}

const TestAuthority& TestCertificates::untrusted()
{
    static const TestAuthority authority = make(QStringLiteral("untrusted"));
    return authority;
}

void TestCertificates::trust()
{
    qputenv("SSL_CERT_FILE", trusted().caFile.toUtf8());
}

} // namespace tandrel::test
