#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace tandrel {

// The plain text of an archived attributed string, as the message history stores many bodies: the
// first string object's length-prefixed UTF-8 bytes. A byte scanner, not a reader of the archive.
namespace TypedStream {

// Two hexadecimal digits a byte, either case; anything else, or an odd count, gives none.
std::optional<QString> textFromHex(const QString& hex);
std::optional<QString> text(std::span<const std::uint8_t> bytes);

} // namespace TypedStream

} // namespace tandrel
