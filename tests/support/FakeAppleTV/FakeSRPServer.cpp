/*
 * Computes the server half of one SRP exchange with OpenSSL big numbers. The constructor derives
 * the verifier from the code and the salt, and the public key from the verifier. check then uses
 * the same b to reach the shared secret, keeps its hash as the session key and compares proofs.
 * Numbers holds the values both stages need.
 */
#include "FakeAppleTV/FakeSRPServer.h"

#include "FakeAppleTV/FakeCrypto.h"

#include <openssl/bn.h>
#include <openssl/rand.h>

namespace tandrel::fake {

namespace {

// Bytes in the group's prime: 384 × 8 = 3072 bits.
constexpr int length = 384;

using Number = std::unique_ptr<BIGNUM, decltype(&BN_free)>;
Number number() { return Number(BN_new(), BN_free); }
Number number(const QByteArray& bytes)
{
    return Number(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), nullptr), BN_free);
}
// Shortest big-endian form, without leading zeros, so the size varies with the value, whereas
// padded gives 384 bytes. The generator 5 is the single byte 05 here, but 383 zeros and then 05
// there; a hash over one form does not match a hash over the other.
QByteArray bytes(const BIGNUM* n)
{
    QByteArray out(BN_num_bytes(n), '\0');
    BN_bn2bin(n, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}
QByteArray padded(const BIGNUM* n)
{
    QByteArray out(length, '\0');
    BN_bn2binpad(n, reinterpret_cast<unsigned char*>(out.data()), length);
    return out;
}
QByteArray random(int count)
{
    QByteArray out(count, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count);
    return out;
}

} // namespace

struct FakeSRPServer::Numbers {
    Number N = Number(BN_get_rfc3526_prime_3072(nullptr), BN_free);
    Number g = number();
    Number v = number();
    Number b = number(random(32));
    Number B = number();
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx = { BN_CTX_new(), BN_CTX_free };
};

FakeSRPServer::FakeSRPServer(const QString& code)
    : m_numbers(std::make_unique<Numbers>())
    , m_salt(random(16))
{
    Numbers& n = *m_numbers;
    BN_set_word(n.g.get(), 5);
    const Number x = number(sha512({ m_salt, sha512({ ("Pair-Setup:" + code).toUtf8() }) }));
    BN_mod_exp(n.v.get(), n.g.get(), x.get(), n.N.get(), n.ctx.get());
    const Number k = number(sha512({ bytes(n.N.get()), padded(n.g.get()) }));
    Number kv = number(), gb = number();
    BN_mod_mul(kv.get(), k.get(), n.v.get(), n.N.get(), n.ctx.get());
    BN_mod_exp(gb.get(), n.g.get(), n.b.get(), n.N.get(), n.ctx.get());
    BN_mod_add(n.B.get(), kv.get(), gb.get(), n.N.get(), n.ctx.get());
}

FakeSRPServer::~FakeSRPServer() = default;

QByteArray FakeSRPServer::publicKey() const { return bytes(m_numbers->B.get()); }

std::optional<QByteArray> FakeSRPServer::check(const QByteArray& clientPublic, const QByteArray& clientProof)
{
    Numbers& n = *m_numbers;
    const Number A = number(clientPublic);
    // Both public keys are hashed at full width here, while the proofs below take the shortest
    // form; the client has to make the same choice in each place.
    const Number u = number(sha512({ padded(A.get()), padded(n.B.get()) }));
    Number vu = number(), base = number(), S = number();
    BN_mod_exp(vu.get(), n.v.get(), u.get(), n.N.get(), n.ctx.get());
    BN_mod_mul(base.get(), A.get(), vu.get(), n.N.get(), n.ctx.get());
    BN_mod_exp(S.get(), base.get(), n.b.get(), n.N.get(), n.ctx.get());
    m_K = sha512({ bytes(S.get()) });
    QByteArray groupHash = sha512({ bytes(n.N.get()) });
    const QByteArray generatorHash = sha512({ bytes(n.g.get()) });
    for (int i = 0; i < groupHash.size(); ++i)
        groupHash[i] = char(groupHash[i] ^ generatorHash[i]);
    // The proof covers the group, the user name, the salt, both public keys and K. A wrong code
    // gives the client another K, so the comparison fails.
    const QByteArray expected = sha512({ groupHash, sha512({ "Pair-Setup" }), m_salt, bytes(A.get()), bytes(n.B.get()), m_K });
    if (expected != clientProof)
        return std::nullopt;
    return sha512({ bytes(A.get()), clientProof, m_K });
}

} // namespace tandrel::fake
