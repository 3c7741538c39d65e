#pragma once

#include "DeviceBridge/Model/WireEnum.h"

namespace tandrel {

// "unknown" is a wire text of its own: any other text fails to decode.
enum class DevicePlatform { ios, ipados, macos, unknown };

std::span<const WireName<DevicePlatform>> wireNames(DevicePlatform);

} // namespace tandrel
