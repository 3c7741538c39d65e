#pragma once

#include <QByteArrayView>
#include <QString>

namespace tandrel {

// HMAC-SHA-256 (RFC 2104) through OpenSSL: the signature of the switches kept in the keychain.
namespace HMACSHA256 {

// The keyed hash as 64 lower-case hexadecimal digits.
QString hex(QByteArrayView key, QByteArrayView message);

} // namespace HMACSHA256

} // namespace tandrel
