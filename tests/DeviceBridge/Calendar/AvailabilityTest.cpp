/*
 * Covers reading an availability argument from a job and mapping each case to its wire text. A
 * missing or non-text value gives nullopt, while a text that names no case is refused, so a caller
 * can tell "not given" from "given wrongly".
 */
#include "DeviceBridge/Calendar/Availability.h"

#include "support/Refusal.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

TEST(Availability, ReadsAnyLetterCaseAndIgnoresWhatIsNotAText)
{
    EXPECT_EQ(parseAvailability(std::nullopt), std::nullopt);
    for (const char* value : { "null", "1", "false", R"(["busy"])" })
        EXPECT_EQ(parseAvailability(JSONValue::parse(QByteArrayView(value))), std::nullopt) << value;
    const struct {
        const char* text;
        Availability availability;
    } cases[] = {
        { "Busy", Availability::busy }, { "free", Availability::free }, { "TENTATIVE", Availability::tentative },
        { "unavailable", Availability::unavailable },
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseAvailability(JSONValue(c.text)), c.availability) << c.text;
    // The text is matched whole: "busy " with its trailing space is refused, not trimmed.
    for (const char* text : { "away", "", "busy " }) {
        EXPECT_EQ(refusal([&] { parseAvailability(JSONValue(text)); }),
            invalidInput("\"availability\" is busy, free, tentative or unavailable."))
            << text;
    }
}

TEST(Availability, ListsTheCasesInOrderWithTheirRawValues)
{
    QStringList raw;
    for (const Availability availability : allAvailabilities)
        raw << toWire(availability);
    EXPECT_EQ(raw, (QStringList { "busy", "free", "tentative", "unavailable" }));
    // The wire mapping is exact about letter case, so the leniency shown above belongs to
    // parseAvailability alone.
    EXPECT_EQ(fromWire<Availability>(u"Busy"), std::nullopt);
}

} // namespace
