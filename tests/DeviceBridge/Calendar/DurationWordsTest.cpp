/*
 * Checks that a count of minutes is worded in the largest unit that divides it exactly, never
 * rounded.
 */
#include "DeviceBridge/Calendar/DurationWords.h"

#include "support/GermanLocale.h"

using namespace tandrel;

namespace {

using DurationWordsTest = GermanLocale;

TEST_F(DurationWordsTest, WordsMinutesInTheLargestWholeUnit)
{
    // 1500 minutes is 25 whole hours but no whole number of days, so it stays in hours; 11520 is 8
    // days, not "1 week" and a rest.
    const struct {
        qint64 minutes;
        const char* words;
    } cases[] = {
        { 1, "1 minute" }, { 10, "10 minutes" }, { 60, "1 hour" }, { 90, "90 minutes" }, { 120, "2 hours" },
        { 1500, "25 hours" }, { 1440, "1 day" }, { 1441, "1441 minutes" }, { 2880, "2 days" }, { 4320, "3 days" },
        { 10080, "1 week" }, { 20160, "2 weeks" }, { 40320, "4 weeks" }, { 11520, "8 days" }, { 100000, "100000 minutes" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationWords::minutes(c.minutes).toStdString(), c.words) << c.minutes;
}

} // namespace
