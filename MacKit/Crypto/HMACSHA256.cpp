#include "MacKit/Crypto/HMACSHA256.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace tandrel::HMACSHA256 {

QString hex(QByteArrayView key, QByteArrayView message)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // OpenSSL takes a null pointer as a missing key or message; for empty ones any valid pointer will do.
    static const unsigned char none = 0;
    const auto* keyBytes = key.isEmpty() ? &none : reinterpret_cast<const unsigned char*>(key.data());
    const auto* messageBytes = message.isEmpty() ? &none : reinterpret_cast<const unsigned char*>(message.data());
    if (!HMAC(EVP_sha256(), keyBytes, int(key.size()), messageBytes,
            size_t(message.size()), digest, &length))
        throw std::runtime_error("HMAC-SHA-256 failed");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
}

} // namespace tandrel::HMACSHA256
