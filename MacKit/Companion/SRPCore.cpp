/*
 * Computes the client's half of an SRP-6a key agreement. process turns the salt and server value
 * into u, x and the premaster secret, hashes that into K, then derives both proofs from K. The
 * object holds only the group, user and hash, which no call changes.
 */
#include "MacKit/Companion/SRPCore.h"

#include "MacKit/Companion/CompanionTransport.h"

namespace tandrel {

namespace {

const QString invalidValue = QStringLiteral("The Apple TV sent an invalid pairing value. Try pairing again.");

} // namespace

SRPCore::SRPCore(BigUInt N, BigUInt g, QString user, Hash hash)
    : m_N(std::move(N))
    , m_g(std::move(g))
    , m_user(std::move(user))
    , m_hash(hash)
    , m_length(m_N.bytes().size())
{
}

BigUInt SRPCore::publicValue(const BigUInt& a) const { return m_g.power(a, m_N); }

BigUInt SRPCore::multiplier() const { return number(m_hash({ m_N.bytes(), m_g.bytes(m_length) })); }

BigUInt SRPCore::scrambler(const BigUInt& A, const BigUInt& B) const
{
    return number(m_hash({ A.bytes(m_length), B.bytes(m_length) }));
}

BigUInt SRPCore::passwordKey(QByteArrayView salt, const QString& password) const
{
    const QByteArray inner = m_hash({ (m_user + QLatin1Char(':') + password).toUtf8() });
    return number(m_hash({ salt, inner }));
}

BigUInt SRPCore::verifier(const BigUInt& x) const { return m_g.power(x, m_N); }

BigUInt SRPCore::premaster(const BigUInt& a, const BigUInt& B, const BigUInt& x, const BigUInt& u) const
{
    // The product is reduced before the subtraction, so it stays below N: with N = 23, B = 3 and a
    // product of 20 mod 23, this gives 3 + 23 - 20 = 6.
    const BigUInt base = (B % m_N + m_N - multiplier() * verifier(x) % m_N) % m_N;
    // The exponent must not be reduced mod N, since exponents do not wrap at the modulus.
    return base.power(a + u * x, m_N);
}

SRPCore::Result SRPCore::process(const BigUInt& a, const BigUInt& A, const QString& password, QByteArrayView salt,
    QByteArrayView serverPublic) const
{
    const BigUInt B = BigUInt::fromBytes(serverPublic);
    // Nonzero multiples such as N or 2N are refused too.
    if ((B % m_N).isZero())
        throw CompanionError::pairingFailed(invalidValue);
    const BigUInt u = scrambler(A, B);
    if (u.isZero())
        throw CompanionError::pairingFailed(invalidValue);
    const BigUInt x = passwordKey(salt, password);
    const QByteArray K = m_hash({ premaster(a, B, x, u).bytes() });

    QByteArray groupHash = m_hash({ m_N.bytes() });
    const QByteArray generatorHash = m_hash({ m_g.bytes() });
    for (qsizetype i = 0; i < groupHash.size(); ++i)
        groupHash[i] = char(groupHash[i] ^ generatorHash[i]);
    // Unlike in scrambler, A and B are hashed here without padding.
    const QByteArray M1 = m_hash({ groupHash, m_hash({ m_user.toUtf8() }), salt, A.bytes(), B.bytes(), K });
    const QByteArray M2 = m_hash({ A.bytes(), M1, K });
    return { A.bytes(), M1, K, M2 };
}

} // namespace tandrel
