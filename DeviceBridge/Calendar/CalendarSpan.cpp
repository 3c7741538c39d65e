/*
 * Turns the "span" argument into a value: a missing or non-text argument falls back to the single
 * occurrence, the narrower change, while an unknown text is refused, so a misspelt word never
 * silently picks a span.
 */
#include "DeviceBridge/Calendar/CalendarSpan.h"

#include "DeviceBridge/Model/ExecutorError.h"

namespace tandrel {

std::span<const WireName<CalendarSpan>> wireNames(CalendarSpan)
{
    static constexpr WireName<CalendarSpan> names[] {
        { CalendarSpan::thisOccurrence, u"this" },
        { CalendarSpan::future, u"future" },
    };
    return names;
}

CalendarSpan parseCalendarSpan(const std::optional<JSONValue>& value)
{
    const QString* text = value ? value->string() : nullptr;
    if (!text)
        return CalendarSpan::thisOccurrence;
    if (const auto span = fromWire<CalendarSpan>(*text))
        return *span;
    throw ExecutorError(QStringLiteral("\"span\" is \"this\" or \"future\"."), ErrorCode::invalidInput);
}

} // namespace tandrel
