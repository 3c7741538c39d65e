#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tandrel {

// SHA-1 (FIPS 180-4), written out here: the breach check's digest, which only ever names a password
// to a range query and never protects anything.
namespace SHA1 {

// The 20-byte digest.
QByteArray digest(QByteArrayView message);
// The digest as 40 upper-case hexadecimal digits.
QString upperHex(QByteArrayView message);

} // namespace SHA1

} // namespace tandrel
