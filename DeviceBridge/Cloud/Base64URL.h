#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tandrel {

// The text form of every byte string exchanged with the account service: URL-safe Base64 without
// the trailing "=" padding.
namespace Base64URL {

QString encode(const QByteArray& bytes);
// Accepts both alphabets; refuses "=", any other character and a length that cannot be Base64.
std::optional<QByteArray> decode(const QString& text);

} // namespace Base64URL

} // namespace tandrel
