#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <initializer_list>

namespace tandrel::CompanionCrypto {

// A failure reported by the cryptography library (a key or nonce of the wrong size, a raw key it
// does not accept) throws std::runtime_error with its text.

QByteArray sha512(std::initializer_list<QByteArrayView> parts);

// The counter little-endian in bytes 0 to 7, then four zero bytes.
QByteArray counterNonce(quint64 counter);
// The label's bytes right-aligned in 12 bytes, or its first 12 bytes.
QByteArray labelNonce(const QString& label);

// ChaCha20-Poly1305: the ciphertext followed by the 16-byte tag.
QByteArray seal(QByteArrayView plaintext, QByteArrayView key, QByteArrayView nonce, QByteArrayView aad);
// Throws CompanionError::protocolError when the bytes are too short or fail authentication.
QByteArray open(QByteArrayView sealed, QByteArrayView key, QByteArrayView nonce, QByteArrayView aad);

// HKDF (RFC 5869) with the named digest ("SHA256", "SHA512").
QByteArray hkdf(const char* digest, QByteArrayView salt, QByteArrayView info, QByteArrayView secret, qsizetype length);
// The session's form: SHA-512, texts as salt and info, 32 bytes out.
QByteArray hkdf(const QString& salt, const QString& info, QByteArrayView secret);

QByteArray randomBytes(qsizetype count);

struct SigningKey {
    QByteArray secret; // 32 bytes, raw Ed25519
    QByteArray publicKey; // 32 bytes
};
SigningKey newSigningKey();
QByteArray signingPublicKey(QByteArrayView secret);
QByteArray sign(QByteArrayView message, QByteArrayView secret);
// False for a bad signature and for a malformed key or signature, never an error.
bool verify(QByteArrayView signature, QByteArrayView message, QByteArrayView publicKey);

// A fresh X25519 key for one key agreement.
class Ephemeral {
public:
    Ephemeral();
    // A key given as its 32 raw bytes (known test keys).
    explicit Ephemeral(QByteArray secret) : m_secret(std::move(secret)) { }
    QByteArray publicKey() const;
    // The raw shared secret with the peer's 32-byte public key, not hashed.
    QByteArray shared(QByteArrayView peerPublicKey) const;

private:
    QByteArray m_secret;
};

} // namespace tandrel::CompanionCrypto
