/*
 * Wraps OpenSSL's EVP calls as plain functions that take byte views and return byte arrays, for
 * hashing, sealing, key derivation, signing and key agreement. OpenSSL objects live only for the
 * call that makes them; an Ephemeral keeps just its raw secret and rebuilds the key when asked.
 * Failed calls go through fail(), which turns OpenSSL's queued error into a std::runtime_error.
 * Two outcomes are treated differently: a tag that does not match in open() is a CompanionError,
 * and verify() answers false.
 */
#include "MacKit/Companion/CompanionCrypto.h"

#include "MacKit/Companion/CompanionTransport.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace tandrel::CompanionCrypto {

namespace {

constexpr int tagSize = 16;

// Reports the oldest entry of this thread's OpenSSL error queue and then empties the queue, so
// that a later failure can't be explained with a stale reason. With nothing queued the text reads,
// for example, "HKDF failed: no reason given".
[[noreturn]] void fail(const char* what)
{
    char reason[256] = "no reason given";
    if (const unsigned long code = ERR_get_error())
        ERR_error_string_n(code, reason, sizeof reason);
    ERR_clear_error();
    throw std::runtime_error(std::string(what) + ": " + reason);
}

// One deleter for every OpenSSL type held here. unique_ptr skips it for null, so the result of a
// failed allocation can be put in an Owned first and tested afterwards.
struct Free {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_KDF* p) const { EVP_KDF_free(p); }
    void operator()(EVP_KDF_CTX* p) const { EVP_KDF_CTX_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;

// OpenSSL takes a null pointer as a missing argument; for empty ones any valid pointer will do.
const unsigned char* bytes(QByteArrayView view)
{
    static const unsigned char none = 0;
    return view.isEmpty() ? &none : reinterpret_cast<const unsigned char*>(view.data());
}

unsigned char* bytes(QByteArray& array) { return reinterpret_cast<unsigned char*>(array.data()); }

// The cipher's init call receives bare pointers without lengths, so a short key or nonce would be
// read past its end. Both seal() and open() therefore check here first.
void checkSizes(QByteArrayView key, QByteArrayView nonce)
{
    if (key.size() != 32)
        throw std::runtime_error("ChaCha20-Poly1305: the key is not 32 bytes");
    if (nonce.size() != 12)
        throw std::runtime_error("ChaCha20-Poly1305: the nonce is not 12 bytes");
}

// The length goes along with the bytes, so OpenSSL itself refuses a secret that does not fit the
// key type.
Owned<EVP_PKEY> rawPrivateKey(int type, QByteArrayView secret)
{
    Owned<EVP_PKEY> key(EVP_PKEY_new_raw_private_key(type, nullptr, bytes(secret), size_t(secret.size())));
    if (!key)
        fail("a raw private key was refused");
    return key;
}

QByteArray rawPublicKey(const EVP_PKEY* key)
{
    // Ed25519 and X25519 public keys both take 32 bytes. The length goes in as the room available
    // and comes back as the bytes written.
    QByteArray out(32, '\0');
    size_t length = size_t(out.size());
    if (EVP_PKEY_get_raw_public_key(key, bytes(out), &length) != 1)
        fail("reading a raw public key failed");
    out.resize(qsizetype(length));
    return out;
}

QByteArray rawPrivateKeyBytes(const EVP_PKEY* key)
{
    QByteArray out(32, '\0');
    size_t length = size_t(out.size());
    if (EVP_PKEY_get_raw_private_key(key, bytes(out), &length) != 1)
        fail("reading a raw private key failed");
    out.resize(qsizetype(length));
    return out;
}

Owned<EVP_PKEY> generate(const char* type)
{
    Owned<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, type));
    if (!key)
        fail("making a key failed");
    return key;
}

} // namespace

// Hashes the parts as one continuous run with nothing between them: "ab", "c" gives the same
// digest as "a", "bc". Callers that need the boundaries to count must encode them in the parts.
QByteArray sha512(std::initializer_list<QByteArrayView> parts)
{
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha512(), nullptr) != 1)
        fail("SHA-512 failed");
    for (QByteArrayView part : parts)
        if (EVP_DigestUpdate(context.get(), bytes(part), size_t(part.size())) != 1)
            fail("SHA-512 failed");
    QByteArray digest(64, '\0');
    if (EVP_DigestFinal_ex(context.get(), bytes(digest), nullptr) != 1)
        fail("SHA-512 failed");
    return digest;
}

// For example, 258 (0x0102) gives the bytes 02 01 followed by ten zeros.
QByteArray counterNonce(quint64 counter)
{
    QByteArray nonce(12, '\0');
    for (int i = 0; i < 8; ++i)
        nonce[i] = char((counter >> (8 * i)) & 0xFF);
    return nonce;
}

QByteArray labelNonce(const QString& label)
{
    const QByteArray bytes = label.toUtf8();
    if (bytes.size() >= 12)
        return bytes.left(12);
    // "PS-Msg05" has 8 bytes, so four zero bytes go in front of it.
    return QByteArray(12 - bytes.size(), '\0') + bytes;
}

QByteArray seal(QByteArrayView plaintext, QByteArrayView key, QByteArrayView nonce, QByteArrayView aad)
{
    checkSizes(key, nonce);
    Owned<EVP_CIPHER_CTX> context(EVP_CIPHER_CTX_new());
    int length = 0;
    QByteArray out(plaintext.size() + tagSize, '\0');
    // The order is fixed by the EVP interface: key and nonce, then the additional data (marked by
    // a null output pointer), then the text, and the tag only after the final step. The first
    // failure stops the chain. The tag lands right behind the ciphertext, which is as long as the
    // plaintext.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_chacha20_poly1305(), nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(context.get(), nullptr, &length, bytes(aad), int(aad.size())) != 1
        || EVP_EncryptUpdate(context.get(), bytes(out), &length, bytes(plaintext), int(plaintext.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), bytes(out) + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG, tagSize, bytes(out) + plaintext.size()) != 1)
        fail("ChaCha20-Poly1305 sealing failed");
    return out;
}

// Undoes seal() given the same key, nonce and additional data. The decrypted bytes sit in a local
// array until the tag has been checked, so a caller never receives unauthenticated text. Exactly
// 16 bytes of input is valid and opens to an empty message.
QByteArray open(QByteArrayView sealed, QByteArrayView key, QByteArrayView nonce, QByteArrayView aad)
{
    if (sealed.size() < tagSize)
        throw CompanionError::protocolError(QStringLiteral("an encrypted message is too short"));
    checkSizes(key, nonce);
    const QByteArrayView ciphertext = sealed.first(sealed.size() - tagSize);
    // A copy, because the control call that sets the tag takes a pointer to writable memory.
    QByteArray tag = sealed.last(tagSize).toByteArray();
    Owned<EVP_CIPHER_CTX> context(EVP_CIPHER_CTX_new());
    int length = 0;
    QByteArray out(ciphertext.size(), '\0');
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_chacha20_poly1305(), nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(context.get(), nullptr, &length, bytes(aad), int(aad.size())) != 1
        || EVP_DecryptUpdate(context.get(), bytes(out), &length, bytes(ciphertext), int(ciphertext.size())) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, tagSize, bytes(tag)) != 1)
        fail("ChaCha20-Poly1305 opening failed");
    // The final step compares the tag. A mismatch comes from the message or the key, not from a
    // broken library, hence the separate error; the queue is cleared because fail() is not there
    // to do it.
    if (EVP_DecryptFinal_ex(context.get(), bytes(out) + length, &length) != 1) {
        ERR_clear_error();
        throw CompanionError::protocolError(QStringLiteral("a message from the Apple TV could not be decrypted"));
    }
    return out;
}

QByteArray hkdf(const char* digest, QByteArrayView salt, QByteArrayView info, QByteArrayView secret, qsizetype length)
{
    Owned<EVP_KDF> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    // The context holds its own reference to the algorithm, so the order in which the two are
    // freed does not matter.
    Owned<EVP_KDF_CTX> context(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    if (!context)
        fail("HKDF is not available");
    // The entries only point at the caller's bytes, which have to stay alive until the derive call
    // below. The size 0 for the digest name makes OpenSSL measure the string itself.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>(digest), 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<unsigned char*>(bytes(secret)), size_t(secret.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<unsigned char*>(bytes(salt)), size_t(salt.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<unsigned char*>(bytes(info)), size_t(info.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray out(length, '\0');
    if (EVP_KDF_derive(context.get(), bytes(out), size_t(length), params) != 1)
        fail("HKDF failed");
    return out;
}

QByteArray hkdf(const QString& salt, const QString& info, QByteArrayView secret)
{
    return hkdf("SHA512", salt.toUtf8(), info.toUtf8(), secret, 32);
}

QByteArray randomBytes(qsizetype count)
{
    QByteArray out(count, '\0');
    // A count of zero gives an empty array without asking the random source.
    if (count > 0 && RAND_bytes(bytes(out), int(count)) != 1)
        fail("the random source failed");
    return out;
}

SigningKey newSigningKey()
{
    const Owned<EVP_PKEY> key = generate("ED25519");
    return { rawPrivateKeyBytes(key.get()), rawPublicKey(key.get()) };
}

QByteArray signingPublicKey(QByteArrayView secret)
{
    return rawPublicKey(rawPrivateKey(EVP_PKEY_ED25519, secret).get());
}

QByteArray sign(QByteArrayView message, QByteArrayView secret)
{
    const Owned<EVP_PKEY> key = rawPrivateKey(EVP_PKEY_ED25519, secret);
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    // Ed25519 does its own hashing, so no digest is named, and it needs the whole message in one
    // call instead of piecewise updates.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), bytes(signature), &length, bytes(message), size_t(message.size())) != 1)
        fail("Ed25519 signing failed");
    return signature;
}

bool verify(QByteArrayView signature, QByteArrayView message, QByteArrayView publicKey)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    Owned<EVP_PKEY> key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), 32));
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    // Verification returns 1 only for a match; zero and negative results both become false here.
    const bool valid = key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), bytes(signature), 64, bytes(message), size_t(message.size())) == 1;
    // A refused key or signature may leave entries in the queue, which the next fail() would
    // otherwise report as its own reason.
    ERR_clear_error();
    return valid;
}

// The generated key object is freed at the end of this initialiser; only its 32 secret bytes stay.
Ephemeral::Ephemeral()
    : m_secret(rawPrivateKeyBytes(generate("X25519").get()))
{
}

QByteArray Ephemeral::publicKey() const
{
    return rawPublicKey(rawPrivateKey(EVP_PKEY_X25519, m_secret).get());
}

// Does not change the object, so repeated calls with the same peer key give the same secret.
// Callers pass the result through hkdf() before using it as a key.
QByteArray Ephemeral::shared(QByteArrayView peerPublicKey) const
{
    const Owned<EVP_PKEY> own = rawPrivateKey(EVP_PKEY_X25519, m_secret);
    if (peerPublicKey.size() != 32)
        throw std::runtime_error("X25519: the peer's key is not 32 bytes");
    Owned<EVP_PKEY> peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytes(peerPublicKey), 32));
    if (!peer)
        fail("X25519: the peer's key was refused");
    Owned<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new(own.get(), nullptr));
    QByteArray secret(32, '\0');
    size_t length = 32;
    if (!context || EVP_PKEY_derive_init(context.get()) != 1 || EVP_PKEY_derive_set_peer(context.get(), peer.get()) != 1
        || EVP_PKEY_derive(context.get(), bytes(secret), &length) != 1)
        fail("X25519 key agreement failed");
    return secret;
}

} // namespace tandrel::CompanionCrypto
