#pragma once

#include <QByteArray>
#include <QList>

namespace tandrel::fake {

// The Apple TV's own key work, over OpenSSL directly.
QByteArray sha512(const QList<QByteArray>& parts);
// HKDF-SHA512 with 32 bytes out.
QByteArray hkdf(const QByteArray& salt, const QByteArray& info, const QByteArray& secret);
// Four zero bytes, then the 8-byte label.
QByteArray labelNonce(const QByteArray& label);

struct KeyPair {
    QByteArray secret;
    QByteArray publicKey;
};
KeyPair newEd25519();
QByteArray ed25519Sign(const QByteArray& message, const QByteArray& secret);
bool ed25519Verify(const QByteArray& signature, const QByteArray& message, const QByteArray& publicKey);
KeyPair newX25519();
QByteArray x25519(const QByteArray& secret, const QByteArray& peerPublic);

} // namespace tandrel::fake
