/*
 * Wraps OpenSSL's EVP calls for hashing, key derivation, signatures and key agreement as functions
 * over raw bytes, with keys going in and out as plain 32-byte arrays. No state is kept between
 * calls: each builds its own contexts, which their smart pointers free on a throw as well. Failed
 * steps throw through check(), while ed25519Verify() answers false.
 */
#include "FakeAppleTV/FakeCrypto.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>
#include <stdexcept>

namespace tandrel::fake {

namespace {

const unsigned char* u(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
unsigned char* u(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Digest = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// `what` names the step that failed; OpenSSL's own error queue is not read.
void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("fake Apple TV: ") + what);
}

// Serves both key types, since Ed25519 and X25519 each have a 32-byte secret and a 32-byte public
// key. For Ed25519 the secret is the seed alone, not the 64-byte form with the public key behind
// it.
KeyPair generate(int type)
{
    EVP_PKEY* raw = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(type, nullptr), EVP_PKEY_CTX_free);
    check(ctx && EVP_PKEY_keygen_init(ctx.get()) == 1 && EVP_PKEY_keygen(ctx.get(), &raw) == 1, "keygen");
    Key key(raw, EVP_PKEY_free);
    KeyPair pair { QByteArray(32, '\0'), QByteArray(32, '\0') };
    size_t n = 32;
    check(EVP_PKEY_get_raw_private_key(key.get(), u(pair.secret), &n) == 1, "raw private key");
    // OpenSSL takes the buffer's size in `n` and writes the length back, so it is set again for
    // the second call.
    n = 32;
    check(EVP_PKEY_get_raw_public_key(key.get(), u(pair.publicKey), &n) == 1, "raw public key");
    return pair;
}

} // namespace

// The parts are hashed as one run of bytes: "ab" and "c" give the same digest as "abc".
QByteArray sha512(const QList<QByteArray>& parts)
{
    Digest ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    check(EVP_DigestInit_ex(ctx.get(), EVP_sha512(), nullptr) == 1, "sha512");
    for (const QByteArray& part : parts)
        EVP_DigestUpdate(ctx.get(), part.constData(), size_t(part.size()));
    QByteArray out(64, '\0');
    EVP_DigestFinal_ex(ctx.get(), u(out), nullptr);
    return out;
}

// All three arguments have the same type, so a swapped salt and info compile and simply give
// another key. The 32 bytes asked for in `n` set the output's length.
QByteArray hkdf(const QByteArray& salt, const QByteArray& info, const QByteArray& secret)
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), EVP_PKEY_CTX_free);
    QByteArray out(32, '\0');
    size_t n = 32;
    // For an empty salt or info OpenSSL gets a valid pointer with length 0 and reads nothing from
    // it.
    static const unsigned char none = 0;
    check(ctx && EVP_PKEY_derive_init(ctx.get()) == 1 && EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha512()) == 1
            && EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), salt.isEmpty() ? &none : u(salt), int(salt.size())) == 1
            && EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), u(secret), int(secret.size())) == 1
            && EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), info.isEmpty() ? &none : u(info), int(info.size())) == 1
            && EVP_PKEY_derive(ctx.get(), u(out), &n) == 1,
        "hkdf");
    return out;
}

// An 8-byte label makes the 12 bytes that FakeAppleTV's seal() and open() insist on; with another
// length seal() throws and open() gives nothing.
QByteArray labelNonce(const QByteArray& label) { return QByteArray(4, '\0') + label; }

KeyPair newEd25519() { return generate(EVP_PKEY_ED25519); }
KeyPair newX25519() { return generate(EVP_PKEY_X25519); }

// No digest is named because Ed25519 does its own hashing, which also means the message is signed
// in one call rather than in pieces. A secret of the wrong length yields no key, and check()
// throws.
QByteArray ed25519Sign(const QByteArray& message, const QByteArray& secret)
{
    Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, u(secret), size_t(secret.size())), EVP_PKEY_free);
    Digest ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray out(64, '\0');
    size_t n = 64;
    check(key && EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1
            && EVP_DigestSign(ctx.get(), u(out), &n, u(message), size_t(message.size())) == 1,
        "sign");
    return out;
}

// A wrong signature, a signature that is not 64 bytes and an unusable public key all give false,
// and the caller cannot tell them apart.
bool ed25519Verify(const QByteArray& signature, const QByteArray& message, const QByteArray& publicKey)
{
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, u(publicKey), size_t(publicKey.size())), EVP_PKEY_free);
    Digest ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    return key && signature.size() == 64 && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(ctx.get(), u(signature), 64, u(message), size_t(message.size())) == 1;
}

// Both sides reach the same 32 bytes, each from its own secret and the other's public key. The
// result is the raw shared secret, the kind of input hkdf() takes as `secret`.
QByteArray x25519(const QByteArray& secret, const QByteArray& peerPublic)
{
    // `secret` must hold 32 bytes, the fixed count passed here. The peer's key goes in with its
    // real size, so a wrong length fails the check below.
    Key own(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, u(secret), 32), EVP_PKEY_free);
    Key peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, u(peerPublic), size_t(peerPublic.size())), EVP_PKEY_free);
    check(own && peer, "x25519 keys");
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(own.get(), nullptr), EVP_PKEY_CTX_free);
    QByteArray out(32, '\0');
    size_t n = 32;
    check(ctx && EVP_PKEY_derive_init(ctx.get()) == 1 && EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) == 1
            && EVP_PKEY_derive(ctx.get(), u(out), &n) == 1,
        "x25519");
    return out;
}

} // namespace tandrel::fake
