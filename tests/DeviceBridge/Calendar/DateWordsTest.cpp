/*
 * Checks the short English wording of a moment, which depends on the zone passed in and can change
 * the day as well as the hour. The tests run in the GermanLocale fixture, yet the expected names
 * and AM/PM are English.
 */
#include "DeviceBridge/Calendar/DateWords.h"

#include "support/GermanLocale.h"

using namespace tandrel;

namespace {

using DateWordsTest = GermanLocale;

TEST_F(DateWordsTest, WordsAMomentInTheZoneGiven)
{
    const QTimeZone chicago("America/Chicago");
    const QTimeZone tokyo("Asia/Tokyo");
    ASSERT_TRUE(chicago.isValid() && tokyo.isValid()) << "the system's time zone data is missing";
    // 00:45 UTC on the 21st is 18:45 on the 20th in Chicago and 09:45 on the 21st in Tokyo.
    const QDateTime moment(QDate(2026, 11, 21), QTime(0, 45), Qt::UTC);
    // Years are left out even for 2031, and a default-constructed, invalid zone is worded as UTC.
    const struct {
        QDateTime moment;
        QTimeZone zone;
        const char* shortForm;
        const char* day;
    } cases[] = {
        { moment, chicago, "Fri, Nov 20, 6:45 PM", "Fri, Nov 20" },
        { moment, tokyo, "Sat, Nov 21, 9:45 AM", "Sat, Nov 21" },
        { moment, QTimeZone::utc(), "Sat, Nov 21, 12:45 AM", "Sat, Nov 21" },
        { QDateTime(QDate(2031, 3, 5), QTime(12, 0), Qt::UTC), QTimeZone::utc(), "Wed, Mar 5, 12:00 PM", "Wed, Mar 5" },
        { QDateTime(QDate(2027, 1, 3), QTime(23, 59), Qt::UTC), QTimeZone::utc(), "Sun, Jan 3, 11:59 PM", "Sun, Jan 3" },
        { QDateTime(QDate(2027, 5, 1), QTime(9, 5), Qt::UTC), QTimeZone::utc(), "Sat, May 1, 9:05 AM", "Sat, May 1" },
        { moment, QTimeZone(), "Sat, Nov 21, 12:45 AM", "Sat, Nov 21" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateWords::shortForm(c.moment, c.zone).toStdString(), c.shortForm);
        EXPECT_EQ(DateWords::day(c.moment, c.zone).toStdString(), c.day);
    }
}

} // namespace
