#pragma once

#include "DeviceBridge/Model/JobKind.h"

#include <QString>

#include <optional>

namespace tandrel {

// The labels under which a time-limited allowance is offered, where one has its own.
namespace AllowWording {

std::optional<QString> label(const JobKind& kind);

} // namespace AllowWording

} // namespace tandrel
