#pragma once

#include <QByteArrayView>
#include <QString>

namespace tandrel {

// SHA-256 written as 64 lower-case hexadecimal digits: action digests and one-time values.
namespace SHA256Hex {

// Of the text's UTF-8 bytes, exactly as the text holds them.
QString hash(const QString& text);
QString hash(QByteArrayView bytes);
// The same digest from a self-contained implementation that needs no cryptography library.
QString portable(QByteArrayView bytes);

} // namespace SHA256Hex

} // namespace tandrel
