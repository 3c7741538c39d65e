#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QString>

#include <optional>

namespace tandrel {

// The reminder priority scale: 0 none, 1 the highest, 9 the lowest, with four words for it.
namespace PriorityWords {

// Absent or null: none. A whole number 0 to 9 as it is; "none", "high", "medium" or "low" in any
// letter case as 0, 1, 5 or 9. Anything else is an ExecutorError (invalid_input).
std::optional<int> parse(const std::optional<JSONValue>& value);
// "high" for 1 to 4, "medium" for 5, "low" for 6 to 9, "none" otherwise.
QString word(qint64 priority);

} // namespace PriorityWords

} // namespace tandrel
