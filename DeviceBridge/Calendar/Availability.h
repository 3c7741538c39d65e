#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WireEnum.h"

#include <array>
#include <optional>
#include <span>

namespace tandrel {

// How an event shows the person's time.
enum class Availability { busy, free, tentative, unavailable };

inline constexpr std::array allAvailabilities {
    Availability::busy, Availability::free, Availability::tentative, Availability::unavailable,
};

std::span<const WireName<Availability>> wireNames(Availability);

// The "availability" argument: anything but a text is none; a text, in any letter case, must be one
// of the four, else an ExecutorError (invalid_input).
std::optional<Availability> parseAvailability(const std::optional<JSONValue>& value);

} // namespace tandrel
