/*
 * Makes nonces from OpenSSL's random generator, checks the form of those that arrive from
 * elsewhere, and hashes them.
 */
#include "HomeHelperKit/HelperNonce.h"

#include "DeviceBridge/Cloud/Base64URL.h"
#include "DeviceBridge/Model/SHA256Hex.h"

#include <QByteArray>

#include <openssl/rand.h>

#include <algorithm>

namespace tandrel::HelperNonce {

namespace {

constexpr int nonceBytes = 32;
// 32 bytes are 256 bits; at 6 bits a character, 42 characters hold 252 and a 43rd holds the last
// 4.
constexpr qsizetype textBytes = 43;

bool isBase64URL(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

std::optional<QString> make()
{
    QByteArray bytes(nonceBytes, Qt::Uninitialized);
    // Fills the uninitialised buffer; on failure its contents must not be encoded.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), nonceBytes) != 1)
        return std::nullopt;
    return Base64URL::encode(bytes);
}

bool isValid(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() != textBytes)
        return false;
    return std::all_of(utf8.begin(), utf8.end(), isBase64URL);
}

QString hash(const QString& nonce)
{
    return SHA256Hex::hash(nonce);
}

} // namespace tandrel::HelperNonce
