#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace tandrel::test {

// A throwaway certificate authority and a server certificate for 127.0.0.1 and localhost, made with the
// openssl program the first time a test asks, in a temporary folder that lives as long as the process.
struct TestAuthority {
    QString caFile; // PEM of the authority's certificate
    QSslCertificate ca;
    QSslCertificate serverCertificate;
    QSslKey serverKey;
};

class TestCertificates {
public:
    // The authority the tests trust: trust() points SSL_CERT_FILE at it, the way a user would.
    static const TestAuthority& trusted();
    // A second authority that nothing trusts.
    static const TestAuthority& untrusted();
    // The trusted authority with a server certificate whose validity begins tomorrow, as a machine
    // whose clock is behind sees a fresh one.
    static const TestAuthority& notYetValid();
    static void trust();
    // The test main ends the process without destructors, so it removes the folder itself.
    static void removeFiles();
};

} // namespace tandrel::test
