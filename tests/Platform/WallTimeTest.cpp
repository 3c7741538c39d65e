/*
 * Checks two conversions of clock time: a day, a time and a zone to one moment in UTC, and an hour
 * and minute to twelve-hour text. Tables of cases hold the hard spots, above all the hours that a
 * zone skips or repeats when its offset changes.
 */
#include "Platform/WallTime.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

TEST(WallTime, NamesTheMomentAWallClockShows)
{
    const QTimeZone chicago("America/Chicago");
    const QTimeZone sydney("Australia/Sydney");
    const QTimeZone kolkata("Asia/Kolkata");
    // Without zone data the zones would be invalid and every row using them would fail for a
    // misleading reason.
    ASSERT_TRUE(chicago.isValid() && sydney.isValid() && kolkata.isValid()) << "the system's time zone data is missing";
    // On 9 March Chicago jumps from 2:00 to 3:00 at 08:00 UTC, so 2:00, 2:30 and 3:00 all give
    // that moment. On 2 November 1:30 comes twice; the first still has the summer offset of five
    // hours, giving 06:30 UTC.
    const struct {
        const char* name;
        QDate day;
        QTime time;
        QTimeZone zone;
        const char* moment;
    } cases[] = {
        { "an ordinary winter time", QDate(2031, 1, 15), QTime(9, 0), chicago, "2031-01-15T15:00:00Z" },
        { "an ordinary summer time", QDate(2031, 7, 15), QTime(9, 0), chicago, "2031-07-15T14:00:00Z" },
        { "just before the jump forward", QDate(2031, 3, 9), QTime(1, 59), chicago, "2031-03-09T07:59:00Z" },
        { "inside the gap: the moment of the jump", QDate(2031, 3, 9), QTime(2, 30), chicago, "2031-03-09T08:00:00Z" },
        { "the start of the gap", QDate(2031, 3, 9), QTime(2, 0), chicago, "2031-03-09T08:00:00Z" },
        { "the end of the gap", QDate(2031, 3, 9), QTime(3, 0), chicago, "2031-03-09T08:00:00Z" },
        { "inside the overlap: the first of the two", QDate(2031, 11, 2), QTime(1, 30), chicago, "2031-11-02T06:30:00Z" },
        { "the start of the overlap", QDate(2031, 11, 2), QTime(1, 0), chicago, "2031-11-02T06:00:00Z" },
        { "after the overlap", QDate(2031, 11, 2), QTime(2, 0), chicago, "2031-11-02T08:00:00Z" },
        { "a southern jump forward", QDate(2031, 10, 5), QTime(2, 15), sydney, "2031-10-04T16:00:00Z" },
        { "a southern overlap", QDate(2031, 4, 6), QTime(2, 30), sydney, "2031-04-05T15:30:00Z" },
        { "a half-hour offset", QDate(2031, 1, 1), QTime(0, 0), kolkata, "2030-12-31T18:30:00Z" },
        { "UTC", QDate(2031, 1, 1), QTime(0, 0), QTimeZone::utc(), "2031-01-01T00:00:00Z" },
        { "a fixed offset", QDate(2031, 1, 1), QTime(0, 0), QTimeZone(-6 * 3600), "2031-01-01T06:00:00Z" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WallTime::resolve(c.day, c.time, c.zone), utc(c.moment)) << c.name;
    // A day that does not exist and an invalid zone give no moment rather than a nearby one.
    EXPECT_EQ(WallTime::resolve(QDate(2026, 2, 31), QTime(7, 0), chicago), std::nullopt);
    EXPECT_EQ(WallTime::resolve(QDate(2026, 2, 3), QTime(7, 0), QTimeZone()), std::nullopt);
}

TEST(WallTime, ReadsTheTwelveHourClock)
{
    // Hours 0 and 12 both read as 12, and 13 becomes 1. Minutes are padded to two digits, hours
    // are not.
    const struct {
        int hour;
        int minute;
        const char* text;
    } cases[] = {
        { 0, 5, "12:05 AM" }, { 1, 0, "1:00 AM" }, { 11, 59, "11:59 AM" }, { 12, 0, "12:00 PM" }, { 13, 7, "1:07 PM" }, { 23, 30, "11:30 PM" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WallTime::twelveHour(c.hour, c.minute).toStdString(), c.text);
}

} // namespace
