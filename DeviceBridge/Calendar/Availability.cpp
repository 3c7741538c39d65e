/*
 * Ties the four availability values to their wire words in one table, and turns an argument's text
 * back into a value.
 */
#include "DeviceBridge/Calendar/Availability.h"

#include "DeviceBridge/Model/ExecutorError.h"

namespace tandrel {

std::span<const WireName<Availability>> wireNames(Availability)
{
    static constexpr WireName<Availability> names[] {
        { Availability::busy, u"busy" },
        { Availability::free, u"free" },
        { Availability::tentative, u"tentative" },
        { Availability::unavailable, u"unavailable" },
    };
    return names;
}

std::optional<Availability> parseAvailability(const std::optional<JSONValue>& value)
{
    const QString* text = value ? value->string() : nullptr;
    if (!text)
        return std::nullopt;
    // The table's words are lower case, so "BUSY" is lowered before the lookup; "away" matches
    // none and falls through to the refusal.
    if (const auto availability = fromWire<Availability>(text->toLower()))
        return availability;
    throw ExecutorError(QStringLiteral("\"availability\" is busy, free, tentative or unavailable."), ErrorCode::invalidInput);
}

} // namespace tandrel
