/*
 * Hands the bytes to SHA256Hex and returns its text unchanged.
 */
#include "MacKit/Crypto/Digests.h"

#include "DeviceBridge/Model/SHA256Hex.h"

namespace tandrel {

QString sha256Hex(QByteArrayView bytes)
{
    return SHA256Hex::hash(bytes);
}

} // namespace tandrel
