/*
 * Checks how a job's span argument becomes a CalendarSpan and how the two cases map to wire text.
 * A missing or non-text value means this occurrence, the narrower choice, but an unknown text is
 * refused.
 */
#include "DeviceBridge/Calendar/CalendarSpan.h"

#include "support/Refusal.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

TEST(CalendarSpan, ReadsTheSpanArgument)
{
    EXPECT_EQ(parseCalendarSpan(std::nullopt), CalendarSpan::thisOccurrence);
    for (const char* value : { "null", "1", "true", R"(["future"])", R"("this")" })
        EXPECT_EQ(parseCalendarSpan(JSONValue::parse(QByteArrayView(value))), CalendarSpan::thisOccurrence) << value;
    EXPECT_EQ(parseCalendarSpan(JSONValue("future")), CalendarSpan::future);
    // Letter case counts here, unlike for availability: "FUTURE" is refused instead of being
    // quietly read as this occurrence.
    for (const char* value : { "FUTURE", "Future", "all", "" }) {
        EXPECT_EQ(refusal([&] { parseCalendarSpan(JSONValue(value)); }), invalidInput("\"span\" is \"this\" or \"future\"."))
            << value;
    }
}

TEST(CalendarSpan, GoesToAndFromItsRawValue)
{
    EXPECT_EQ(toWire(CalendarSpan::thisOccurrence), QStringLiteral("this"));
    EXPECT_EQ(toWire(CalendarSpan::future), QStringLiteral("future"));
    EXPECT_EQ(fromWire<CalendarSpan>(u"this"), CalendarSpan::thisOccurrence);
    EXPECT_EQ(fromWire<CalendarSpan>(u"This"), std::nullopt);
}

} // namespace
