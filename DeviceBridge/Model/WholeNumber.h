#pragma once

#include <QtGlobal>

#include <optional>

namespace tandrel {

// Doubles to 64-bit integers without undefined behaviour: NaN, infinities and magnitudes beyond the
// signed 64-bit range give none.
namespace WholeNumber {

// The integer equal to the double, when it is one.
std::optional<qint64> exact(double value);
// The double truncated toward zero.
std::optional<qint64> truncated(double value);

} // namespace WholeNumber

} // namespace tandrel
