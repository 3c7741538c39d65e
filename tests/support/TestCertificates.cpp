/*
 * Runs the openssl program to make throwaway P-256 authorities and server certificates, and loads
 * them into Qt types. The files share one temporary folder, where names such as trusted-ca.pem
 * link one step to the next. Each getter keeps its result in a function static, so openssl runs
 * once per authority, and a throw lets the next call try again. notYetValid() builds on the files
 * of trusted(). removeFiles() belongs last, because a later first request for an authority would
 * find its folder gone.
 */
#include "TestCertificates.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>

namespace tandrel::test {

namespace {

// Kept apart from folder() so that removeFiles() can look for a folder without creating one.
std::optional<QTemporaryDir>& madeFolder()
{
    static std::optional<QTemporaryDir> dir;
    return dir;
}

QTemporaryDir& folder()
{
    std::optional<QTemporaryDir>& dir = madeFolder();
    if (!dir)
        dir.emplace();
    return *dir;
}

// Blocks until openssl ends. A program that cannot start, runs past 60 seconds, crashes or exits
// non-zero throws, so callers may take the output files as written. Bare file names in the
// arguments resolve inside the temporary folder.
void openssl(const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder().path());
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("openssl " + arguments.join(' ').toStdString() + " failed: "
                                 + process.readAllStandardError().toStdString());
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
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
    // The authority signs itself. -nodes leaves the key unencrypted, so openssl never stops to ask
    // for a passphrase.
    openssl(QStringList { "req", "-x509" } + ecKey
            + QStringList { "-keyout", ca + ".key", "-out", ca + ".pem", "-days", "2", "-subj",
                            "/CN=Tandrel test authority " + name, "-addext", "basicConstraints=critical,CA:TRUE",
                            "-addext", "keyUsage=critical,keyCertSign,cRLSign" });
    openssl(QStringList { "req" } + ecKey
            + QStringList { "-keyout", server + ".key", "-out", server + ".csr", "-subj", "/CN=127.0.0.1" });
    writeFile(dir + server + ".ext", "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n"
                                     "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    openssl({ "x509", "-req", "-in", server + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial",
              "-days", "2", "-extfile", server + ".ext", "-out", server + ".pem" });

    TestAuthority authority;
    authority.caFile = dir + ca + ".pem";
    authority.ca = QSslCertificate(readFile(authority.caFile));
    authority.serverCertificate = QSslCertificate(readFile(dir + server + ".pem"));
    authority.serverKey = QSslKey(readFile(dir + server + ".key"), QSsl::Ec);
    // Qt's constructors give null objects for PEM they cannot parse instead of throwing, hence the
    // explicit check.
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

const TestAuthority& TestCertificates::notYetValid()
{
    static const TestAuthority authority = [] {
        // Called first for its side effect too: the signing below reads the authority, request and
        // extension files it leaves in the folder.
        const TestAuthority& trustedOne = trusted();
        // Only `openssl ca` sets a start date; it keeps a small database of what it signed.
        const QString dir = folder().path() + '/';
        writeFile(dir + "future.cnf", "[ca]\ndefault_ca = future\n[future]\ndatabase = future-index.txt\n"
                                      "new_certs_dir = .\nserial = future-serial\ndefault_md = sha256\n"
                                      "policy = anything\n[anything]\ncommonName = supplied\n");
        // openssl ca needs its database to exist, even if empty, and a serial number to start
        // from.
        writeFile(dir + "future-index.txt", {});
        writeFile(dir + "future-serial", "01\n");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Gives the form openssl expects, so 2030-01-02 03:04:05 becomes 20300102030405Z. The Z
        // means UTC, which is why `now` is taken in UTC.
        const auto stamp = [](const QDateTime& time) { return time.toString("yyyyMMddHHmmss") + 'Z'; };
        openssl({ "ca", "-batch", "-notext", "-config", "future.cnf", "-cert", "trusted-ca.pem", "-keyfile",
                  "trusted-ca.key", "-in", "trusted-server.csr", "-extfile", "trusted-server.ext", "-startdate",
                  stamp(now.addDays(1)), "-enddate", stamp(now.addDays(3)), "-out", "future-server.pem" });
        // The authority and the key carry over: the same request is signed again, so the new
        // certificate still matches the trusted server's key.
        TestAuthority future = trustedOne;
        future.serverCertificate = QSslCertificate(readFile(dir + "future-server.pem"));
        if (future.serverCertificate.isNull())
            throw std::runtime_error("openssl made a certificate Qt cannot read");
        return future;
    }();
    return authority;
}

void TestCertificates::removeFiles()
{
    if (std::optional<QTemporaryDir>& dir = madeFolder())
        dir->remove();
}

void TestCertificates::trust()
{
    qputenv("SSL_CERT_FILE", trusted().caFile.toUtf8());
}

} // namespace tandrel::test
