#pragma once

#include "DeviceBridge/Model/WireEnum.h"

#include <array>

namespace tandrel {

// What a power job does to this Mac.
enum class PowerAction { sleep, sleepDisplay, lockScreen };

std::span<const WireName<PowerAction>> wireNames(PowerAction);

// Every action, in the order the refusal lists them.
inline constexpr std::array<PowerAction, 3> allPowerActions { PowerAction::sleep, PowerAction::sleepDisplay,
    PowerAction::lockScreen };

} // namespace tandrel
