#pragma once

#include "MacKit/Companion/BigUInt.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>

namespace tandrel {

// SRP-6a's client arithmetic over any group, user name and hash, so published test vectors can
// drive it; the pairing client fixes the parameters. PAD(x) is x zero-filled to N's byte length.
class SRPCore {
public:
    using Hash = QByteArray (*)(std::initializer_list<QByteArrayView> parts);

    struct Result {
        QByteArray publicKey; // A without leading zeros
        QByteArray proof; // M1
        QByteArray sessionKey; // K
        QByteArray expectedServerProof; // M2
    };

    SRPCore(BigUInt N, BigUInt g, QString user, Hash hash);

    const BigUInt& N() const { return m_N; }

    BigUInt publicValue(const BigUInt& a) const; // A = g^a mod N
    BigUInt multiplier() const; // k = H(N, PAD(g))
    BigUInt scrambler(const BigUInt& A, const BigUInt& B) const; // u = H(PAD(A), PAD(B))
    BigUInt passwordKey(QByteArrayView salt, const QString& password) const; // x = H(salt, H(user ":" password))
    BigUInt verifier(const BigUInt& x) const; // v = g^x mod N
    // S = (B - k·v)^(a + u·x) mod N, with N added first so the difference never goes below zero.
    BigUInt premaster(const BigUInt& a, const BigUInt& B, const BigUInt& x, const BigUInt& u) const;

    // Throws CompanionError::pairingFailed when B mod N or u is zero.
    Result process(const BigUInt& a, const BigUInt& A, const QString& password, QByteArrayView salt,
        QByteArrayView serverPublic) const;

private:
    BigUInt number(QByteArray digest) const { return BigUInt::fromBytes(digest); }

    BigUInt m_N;
    BigUInt m_g;
    QString m_user;
    Hash m_hash;
    qsizetype m_length;
};

} // namespace tandrel
