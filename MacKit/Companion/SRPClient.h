#pragma once

#include "MacKit/Companion/BigUInt.h"
#include "MacKit/Companion/SRPCore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tandrel {

// The pairing side of SRP-6a: the 3072-bit group with g = 5, SHA-512 and the user "Pair-Setup".
// A value; its powers are heavy, so callers on the event loop run it on a worker.
class SRPClient {
public:
    using Result = SRPCore::Result;

    static const BigUInt& N();
    static const BigUInt& g();
    static inline const QString user = QStringLiteral("Pair-Setup");

    // a from big-endian bytes; A = g^a mod N.
    explicit SRPClient(QByteArrayView secret);

    const BigUInt& a() const { return m_a; }
    const BigUInt& A() const { return m_A; }

    // Throws CompanionError::pairingFailed for an invalid B.
    Result process(const QString& pin, QByteArrayView salt, QByteArrayView serverPublic) const;

private:
    static const SRPCore& core();

    BigUInt m_a;
    BigUInt m_A;
};

} // namespace tandrel
