#include "DeviceBridge/Cloud/Backoff.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tandrel {

double Backoff::next(double jitter)
{
    const double delay = std::min(std::ldexp(1.0, std::min(attempt, 64)), 60.0) * (1 + jitter);
    if (attempt < 64)
        ++attempt;
    return delay;
}

double Backoff::systemJitter()
{
    // k uniform in 0...2^53 by rejection, so that every k, both ends included, is equally likely.
    constexpr std::uint64_t top = std::uint64_t(1) << 53;
    constexpr std::uint64_t count = top + 1;
    constexpr std::uint64_t limit = UINT64_MAX - UINT64_MAX % count;
    std::uint64_t draw = 0;
    do {
        draw = QRandomGenerator::system()->generate64();
    } while (draw >= limit);
    const std::uint64_t k = draw % count;
    return k == top ? 0.2 : 0.2 * std::ldexp(double(k), -53);
}

} // namespace tandrel
