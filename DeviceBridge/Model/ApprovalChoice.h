#pragma once

#include "DeviceBridge/Model/WireEnum.h"

#include <QString>

namespace tandrel {

// The decision word of "decide" and of a decision sent over HTTP.
enum class ApprovalChoice { approve, decline };

std::span<const WireName<ApprovalChoice>> wireNames(ApprovalChoice);

} // namespace tandrel
