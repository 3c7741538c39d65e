#pragma once

#include "DeviceBridge/Model/WireEnum.h"

#include <optional>

namespace tandrel {

// How the device came to fetch its jobs; the wire text is the "via" query word.
enum class WakePath { passivePush, silentPush, visiblePush, intent, foreground, liveActivity, liveActivityTap };

std::span<const WireName<WakePath>> wireNames(WakePath);

// The wake path a push of the given type reports.
std::optional<WakePath> wakePathOf(const std::optional<QString>& pushType);

} // namespace tandrel
