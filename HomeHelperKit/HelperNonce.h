#pragma once

#include <QString>

#include <optional>

namespace tandrel {

// The one-time value that ties a pair code to the helper that asked for it: 32 random bytes as
// base64url without padding, 43 characters. The Mac sends its hash for the code; the helper pairs
// with the nonce itself.
namespace HelperNonce {

// Seconds a nonce stays good, and the Mac's wait for the answer to hello.
inline constexpr double lifetime = 60.0;

// None when the secure random generator fails.
std::optional<QString> make();
// Exactly 43 UTF-8 bytes, each a letter, a digit, "-" or "_".
bool isValid(const QString& text);
QString hash(const QString& nonce);

} // namespace HelperNonce

} // namespace tandrel
