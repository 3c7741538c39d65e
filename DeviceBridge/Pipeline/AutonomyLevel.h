#pragma once

#include "DeviceBridge/Model/WireEnum.h"

#include <span>

namespace tandrel {

// How much of a category of actions asks the person first, as the service keeps it.
enum class AutonomyLevel { full, sends, sensitive, all };

std::span<const WireName<AutonomyLevel>> wireNames(AutonomyLevel);

} // namespace tandrel
