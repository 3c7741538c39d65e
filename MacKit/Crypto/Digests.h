#pragma once

#include <QByteArrayView>
#include <QString>

namespace tandrel {

// SHA-256 of bytes as 64 lower-case hexadecimal digits: the digest of saved scripts' sources and
// of the keyed hash. The same routine as the job model's, under the Mac facilities' name.
QString sha256Hex(QByteArrayView bytes);

} // namespace tandrel
