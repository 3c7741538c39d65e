/*
 * Checks the limits on an event's length and on the window of a listing. Both allow exactly 366
 * days, but an event may end the moment it starts, whereas a window must have some length.
 */
#include "DeviceBridge/Calendar/EventTimes.h"

#include "support/Refusal.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

const QDateTime start = QDateTime(QDate(2026, 11, 20), QTime(18, 45), Qt::UTC);
// 366 days of 86,400 seconds, so a span that includes a leap day still fits.
constexpr qint64 year = 31'622'400;

TEST(EventTimes, ChecksAnEventsLength)
{
    // The length is compared in milliseconds; whole seconds would let the row that is 1 ms over
    // pass. If either side is missing there is nothing to compare, so even an end five years on is
    // accepted.
    const struct {
        const char* name;
        std::optional<QDateTime> start;
        std::optional<QDateTime> end;
        std::string outcome;
    } cases[] = {
        { "an instant", start, start, "no refusal" },
        { "exactly 366 days", start, start.addSecs(year), "no refusal" },
        { "a second over", start, start.addSecs(year + 1), invalidInput("An event can be at most a year long.") },
        { "a millisecond over", start, start.addMSecs(year * 1000 + 1), invalidInput("An event can be at most a year long.") },
        { "ends before it starts", start, start.addSecs(-1), invalidInput("\"end\" is before \"start\".") },
        { "no end", start, std::nullopt, "no refusal" },
        { "no start", std::nullopt, start.addYears(5), "no refusal" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal([&] { EventTimes::check(c.start, c.end); }), c.outcome) << c.name;
}

TEST(EventTimes, FillsAndChecksAListingWindow)
{
    const QDateTime now = start;
    // A missing start becomes now, and a missing end is 604,800 seconds, seven days, after the
    // start and not after now.
    EXPECT_EQ(EventTimes::window(std::nullopt, std::nullopt, now), std::pair(now, now.addSecs(604800)));
    const QDateTime later = now.addDays(3);
    EXPECT_EQ(EventTimes::window(later, std::nullopt, now), std::pair(later, later.addSecs(604800)));
    EXPECT_EQ(EventTimes::window(std::nullopt, now.addSecs(year), now), std::pair(now, now.addSecs(year)));

    // Defaults are filled in before the check: an end 60 seconds ago with no start is compared
    // with now and refused.
    const struct {
        const char* name;
        std::optional<QDateTime> start;
        std::optional<QDateTime> end;
        const char* message;
    } refused[] = {
        { "only an end, earlier than now", std::nullopt, now.addSecs(-60), "\"end\" must be after \"start\"." },
        { "an empty window", later, later, "\"end\" must be after \"start\"." },
        { "a second over 366 days", later, later.addSecs(year + 1), "List at most 366 days at a time." },
    };
    for (const auto& c : refused)
        EXPECT_EQ(refusal([&] { EventTimes::window(c.start, c.end, now); }), invalidInput(c.message)) << c.name;
}

} // namespace
