/*
 * Checks how a moment is written for a locale and a time zone, as a medium date, a medium date
 * with time, and a layout asked for by an ICU skeleton. The moments are built in UTC, so rows with
 * another zone show that the conversion comes before the day is chosen.
 */
#include "DeviceBridge/Wording/LocaleDates.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(LocaleDatesTest, StylesByLocaleAndZone)
{
    const QDateTime evening(QDate(2025, 1, 5), QTime(18, 45), QTimeZone::utc());
    // In Berlin, one hour ahead in January, this is 00:30 on the 6th, so the date and the weekday
    // both have to move on.
    const QDateTime lateNight(QDate(2025, 1, 5), QTime(23, 30), QTimeZone::utc());
    struct Case {
        const char* name;
        LocaleDates dates;
        QDateTime moment;
        const char* date;
        const char* dateTime;
        // Comes from the skeleton MMMMEEEEd, which names the wanted fields and leaves their order
        // and punctuation to the locale.
        const char* dayTitle;
    } cases[] = {
        // ICU puts a narrow no-break space before the day period.
        { "US English", LocaleDates(QLocale("en_US"), QTimeZone::utc()), evening, "Jan 5, 2025", "Jan 5, 2025, 6:45\u202FPM", "Sunday, January 5" },
        { "German", LocaleDates(QLocale("de_DE"), QTimeZone::utc()), evening, "05.01.2025", "05.01.2025, 18:45", "Sonntag, 5. Januar" },
        { "French", LocaleDates(QLocale("fr_FR"), QTimeZone::utc()), evening, "5 janv. 2025", "5 janv. 2025, 18:45", "dimanche 5 janvier" },
        { "the next day in Berlin", LocaleDates(QLocale("en_US"), QTimeZone("Europe/Berlin")), lateNight, "Jan 6, 2025",
          "Jan 6, 2025, 12:30\u202FAM", "Monday, January 6" },
        { "the day before in New York", LocaleDates(QLocale("en_US"), QTimeZone("America/New_York")), QDateTime(QDate(2025, 1, 6), QTime(3, 0), QTimeZone::utc()),
          "Jan 5, 2025", "Jan 5, 2025, 10:00\u202FPM", "Sunday, January 5" },
        { "an invalid zone is UTC", LocaleDates(QLocale("en_US"), QTimeZone()), lateNight, "Jan 5, 2025", "Jan 5, 2025, 11:30\u202FPM",
          "Sunday, January 5" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.dates.mediumDate(c.moment).toStdString(), c.date) << c.name;
        EXPECT_EQ(c.dates.mediumDateTime(c.moment).toStdString(), c.dateTime) << c.name;
        EXPECT_EQ(c.dates.withSkeleton(c.moment, "MMMMEEEEd").toStdString(), c.dayTitle) << c.name;
    }
}

TEST(LocaleDatesTest, AnInvalidMomentWritesNothing)
{
    // A default QDateTime is invalid and has to give empty text, not some fallback date.
    const LocaleDates dates(QLocale("en_US"), QTimeZone::utc());
    EXPECT_TRUE(dates.mediumDate(QDateTime()).isEmpty());
    EXPECT_TRUE(dates.withSkeleton(QDateTime(), "yMMMd").isEmpty());
}

TEST(LocaleDatesTest, TheSystemsLocaleAndZone)
{
    const LocaleDates dates = LocaleDates::system();
    // Compared with what Qt reports at run time, so the test assumes no particular locale or zone
    // on the machine.
    EXPECT_EQ(dates.locale(), QLocale::system());
    EXPECT_EQ(dates.zone(), QTimeZone::systemTimeZone());
}

} // namespace
} // namespace tandrel
