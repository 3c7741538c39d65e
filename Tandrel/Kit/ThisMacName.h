#pragma once

#include <QString>

#include <optional>

namespace tandrel {

class Defaults;

// The name this Mac goes by: the one the person chose (trimmed, cut to 40), else the computer's name.
QString thisMacName(const Defaults& defaults, const std::optional<QString>& hostName);
// As above, with this computer's name.
QString thisMacName(const Defaults& defaults);

} // namespace tandrel
