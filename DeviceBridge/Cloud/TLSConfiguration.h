#pragma once

#include <QSslConfiguration>

namespace tandrel {

// The one TLS configuration of every connection to the service: peers are always verified, against the
// system's certificate authorities and, when SSL_CERT_FILE names a PEM file, its certificates as well,
// as other TLS clients on this system read that variable (Qt does not).
class TLSConfiguration {
public:
    static QSslConfiguration standard();

    // Logs a handshake this configuration refused, with its reason, on standard error: the person's
    // sentence for it can't say what to mend (an authority not given in SSL_CERT_FILE, a clock that
    // is behind).
    static void logRefusal(const QString& host, const QString& reason);
};

} // namespace tandrel
