#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WireEnum.h"

#include <optional>
#include <span>

namespace tandrel {

// Which occurrences of a repeating event a change or deletion touches: the one named ("this"), or
// it and every later one ("future").
enum class CalendarSpan { thisOccurrence, future };

std::span<const WireName<CalendarSpan>> wireNames(CalendarSpan);

// The "span" argument: anything but a text is this occurrence; a text must be exactly "this" or
// "future", else an ExecutorError (invalid_input).
CalendarSpan parseCalendarSpan(const std::optional<JSONValue>& value);

} // namespace tandrel
