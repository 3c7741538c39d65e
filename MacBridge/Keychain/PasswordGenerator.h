#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <iterator>

namespace tandrel {

// Random passwords the agent never sees, from an alphabet without look-alike characters.
namespace PasswordGenerator {

// 24 upper-case letters (no I, O), 25 lower-case (no l), the digits 2 to 9 and nine symbols.
inline constexpr char16_t passwordAlphabet[] = u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789-_.!@#%+=";
inline constexpr int alphabetSize = int(std::size(passwordAlphabet)) - 1;

// Gives that many random bytes; throws when the source fails.
using RandomBytes = std::function<QByteArray(qsizetype count)>;

// The system's cryptographically secure source (OpenSSL's).
RandomBytes systemRandom();
// Every character drawn uniformly: a byte of 198 or more (3 × 66) is skipped, so no character is
// more likely than another.
QString randomPassword(qsizetype length, const RandomBytes& random);

} // namespace PasswordGenerator

} // namespace tandrel
