#include "DeviceBridge/Model/WholeNumber.h"

#include <cmath>

namespace tandrel::WholeNumber {

std::optional<qint64> truncated(double value)
{
    // Both bounds are exact doubles (-2^63 and 2^63); a NaN fails both comparisons.
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0))
        return std::nullopt;
    return qint64(value);
}

std::optional<qint64> exact(double value)
{
    if (std::trunc(value) != value)
        return std::nullopt;
    return truncated(value);
}

} // namespace tandrel::WholeNumber
