#include "Platform/EventStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tandrel;

namespace {

QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); }

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

QStringList isoList(const QList<EventStore::Event>& events)
{
    QStringList texts;
    for (const auto& event : events)
        texts << event.start->toString(Qt::ISODate);
    return texts;
}

class EventStoreTest : public testing::Test {
protected:
    EventStore::Event event(const char* start, const char* zone, std::optional<EventStore::Rule> rule = std::nullopt)
    {
        EventStore::Event made = store.newEvent();
        made.title = QStringLiteral("Class");
        made.calendarId = store.defaultCalendar()->id;
        made.start = utc(start);
        made.end = made.start->addSecs(3600);
        made.timeZone = QString::fromLatin1(zone);
        if (rule)
            made.rules << *rule;
        return made;
    }
    QStringList starts(const char* from, const char* to) const
    {
        return isoList(store.events(utc(from), utc(to), std::nullopt));
    }

    QTemporaryDir folder;
    EventStore store { folder.path() };
};

TEST_F(EventStoreTest, ExpandsEachKindOfRule)
{
    using F = EventStore::Frequency;
    struct Case {
        const char* name;
        const char* start;
        const char* zone;
        EventStore::Rule rule;
        const char* from;
        const char* to;
        QStringList expected;
    };
    const Case cases[] {
        { "daily every other day until the 9th", "2031-01-01T09:00:00Z", "UTC",
            { F::daily, 2, {}, {}, {}, {}, utc("2031-01-09T09:00:00Z"), {} }, "2031-01-01T00:00:00Z",
            "2031-02-01T00:00:00Z",
            { "2031-01-01T09:00:00Z", "2031-01-03T09:00:00Z", "2031-01-05T09:00:00Z", "2031-01-07T09:00:00Z",
                "2031-01-09T09:00:00Z" } },
        { "weekly on Monday and Friday", "2031-01-06T09:00:00Z", "UTC", { F::weekly, 1, { 2, 6 }, {}, {}, {}, {}, {} },
            "2031-01-01T00:00:00Z", "2031-01-18T00:00:00Z",
            { "2031-01-06T09:00:00Z", "2031-01-10T09:00:00Z", "2031-01-13T09:00:00Z", "2031-01-17T09:00:00Z" } },
        { "monthly on day 31 skips shorter months", "2031-01-31T09:00:00Z", "UTC",
            { F::monthly, 1, {}, { 31 }, {}, {}, {}, {} }, "2031-01-01T00:00:00Z", "2031-06-01T00:00:00Z",
            { "2031-01-31T09:00:00Z", "2031-03-31T09:00:00Z", "2031-05-31T09:00:00Z" } },
        { "monthly on the last Friday", "2031-01-31T09:00:00Z", "UTC", { F::monthly, 1, { 6 }, {}, {}, { -1 }, {}, {} },
            "2031-01-01T00:00:00Z", "2031-04-01T00:00:00Z",
            { "2031-01-31T09:00:00Z", "2031-02-28T09:00:00Z", "2031-03-28T09:00:00Z" } },
        { "yearly on 29 February in leap years only", "2032-02-29T09:00:00Z", "UTC",
            { F::yearly, 1, {}, { 29 }, { 2 }, {}, {}, {} }, "2031-01-01T00:00:00Z", "2036-12-31T00:00:00Z",
            { "2032-02-29T09:00:00Z", "2036-02-29T09:00:00Z" } },
        { "weekly count of 3 across the March clock change", "2031-03-03T15:00:00Z", "America/Chicago",
            { F::weekly, 1, {}, {}, {}, {}, {}, 3 }, "2031-03-01T00:00:00Z", "2031-05-01T00:00:00Z",
            { "2031-03-03T15:00:00Z", "2031-03-10T14:00:00Z", "2031-03-17T14:00:00Z" } },
    };
    for (const Case& test : cases) {
        QTemporaryDir own;
        const EventStore fresh(own.path());
        EventStore::Event series = fresh.newEvent();
        series.calendarId = fresh.defaultCalendar()->id;
        series.start = utc(test.start);
        series.end = series.start->addSecs(1800);
        series.timeZone = QString::fromLatin1(test.zone);
        series.rules << test.rule;
        fresh.save(series, EventStore::Span::thisEvent);
        const auto found = fresh.events(utc(test.from), utc(test.to), std::nullopt);
        EXPECT_EQ(isoList(found), test.expected) << test.name;
        for (const auto& one : found) {
            EXPECT_EQ(one.itemId, series.itemId) << test.name;
            EXPECT_EQ(one.occurrenceDate, one.start) << test.name;
        }
    }
}

TEST_F(EventStoreTest, AnAllDayEventCoversItsWholeDaysInItsZone)
{
    EventStore::Event fair = event("2031-03-05T06:00:00Z", "America/Chicago");
    fair.allDay = true;
    fair.end = fair.start;
    store.save(fair, EventStore::Span::thisEvent);
    // Midnight to midnight in Chicago is 06:00Z to 06:00Z the next day.
    EXPECT_EQ(starts("2031-03-06T05:59:00Z", "2031-03-07T00:00:00Z").size(), 1);
    EXPECT_EQ(starts("2031-03-06T06:00:00Z", "2031-03-07T00:00:00Z").size(), 0);
    EXPECT_EQ(starts("2031-03-04T00:00:00Z", "2031-03-05T06:00:01Z").size(), 1);
}

TEST_F(EventStoreTest, SpansDetachOneOccurrenceOrSplitTheSeries)
{
    EventStore::Rule weekly { EventStore::Frequency::weekly, 1, {}, {}, {}, {}, {}, 5 };
    EventStore::Event series = event("2031-05-05T18:00:00Z", "UTC", weekly);
    store.save(series, EventStore::Span::thisEvent);
    const QString id = series.itemId;

    auto occurrences = store.events(utc("2031-05-12T00:00:00Z"), utc("2031-05-13T00:00:00Z"), std::nullopt);
    ASSERT_EQ(occurrences.size(), 1);
    EventStore::Event second = occurrences.front();
    second.title = QStringLiteral("Moved");
    second.start = utc("2031-05-12T20:00:00Z");
    second.end = utc("2031-05-12T21:00:00Z");
    // Changed without saving, a copy is never seen.
    EXPECT_EQ(*store.events(utc("2031-05-12T00:00:00Z"), utc("2031-05-13T00:00:00Z"), std::nullopt).front().title,
        QStringLiteral("Class"));
    store.save(second, EventStore::Span::thisEvent);
    EXPECT_EQ(second.itemId, id);
    EXPECT_TRUE(second.detached);

    auto fourth = store.events(utc("2031-05-26T00:00:00Z"), utc("2031-05-27T00:00:00Z"), std::nullopt).front();
    fourth.title = QStringLiteral("Later");
    store.save(fourth, EventStore::Span::futureEvents);
    EXPECT_NE(fourth.itemId, id);

    QStringList titles;
    for (const auto& one : store.events(utc("2031-05-01T00:00:00Z"), utc("2031-07-01T00:00:00Z"), std::nullopt))
        titles << *one.title + ' ' + one.start->toString(Qt::ISODate);
    EXPECT_EQ(titles,
        (QStringList { "Class 2031-05-05T18:00:00Z", "Class 2031-05-19T18:00:00Z", "Moved 2031-05-12T20:00:00Z",
            "Later 2031-05-26T18:00:00Z", "Later 2031-06-02T18:00:00Z" }));

    // From its first occurrence "future" is the whole series.
    store.remove(*store.item(id), EventStore::Span::futureEvents);
    EXPECT_EQ(starts("2031-05-01T00:00:00Z", "2031-07-01T00:00:00Z"),
        (QStringList { "2031-05-26T18:00:00Z", "2031-06-02T18:00:00Z" }));
}

TEST_F(EventStoreTest, AReadOnlyCalendarRefusesSavesAndRemovals)
{
    EventStore::Calendar locked { {}, QStringLiteral("Holidays"), false, store.sources().front().id, std::nullopt,
        true };
    store.saveCalendar(locked);
    EventStore::Event plain = event("2031-01-01T09:00:00Z", "UTC");
    store.save(plain, EventStore::Span::thisEvent);

    EventStore::Event moved = plain;
    moved.calendarId = locked.id;
    EXPECT_THROW(store.save(moved, EventStore::Span::thisEvent), EventStore::Error);
    EXPECT_EQ(store.item(plain.itemId)->calendarId, plain.calendarId);

    EventStore::Event inside = event("2031-01-02T09:00:00Z", "UTC");
    inside.calendarId = locked.id;
    EXPECT_THROW(store.save(inside, EventStore::Span::thisEvent), EventStore::Error);
    EXPECT_EQ(starts("2031-01-01T00:00:00Z", "2031-02-01T00:00:00Z").size(), 1);
}

// An unreadable file is named and set aside once: the access check lets the job through, so the job
// says the store could not be read rather than that the service is off; then a new store starts.
TEST_F(EventStoreTest, EveryStoreOverTheFolderSeesTheSameDataAndAnUnreadableFileIsSetAside)
{
    EventStore::Event plain = event("2031-01-01T09:00:00Z", "UTC");
    store.save(plain, EventStore::Span::thisEvent);
    const EventStore other(folder.path());
    EXPECT_EQ(other.item(plain.itemId), store.item(plain.itemId));
    EXPECT_EQ(QFile(folder.filePath(EventStore::fileName)).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    QFile broken(folder.filePath(EventStore::fileName));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{not json");
    broken.close();
    EXPECT_EQ(store.authorizationStatus(EventStore::Entity::events), EventStore::fullAccess);
    const QString path = folder.filePath(EventStore::fileName);
    logged.clear();
    const auto previous = qInstallMessageHandler(keepLog);
    QString refusal;
    try {
        other.events(utc("2031-01-01T00:00:00Z"), utc("2031-02-01T00:00:00Z"), std::nullopt);
    } catch (const EventStore::Error& error) {
        refusal = QString::fromUtf8(error.what());
    }
    EXPECT_EQ(other.events(utc("2031-01-01T00:00:00Z"), utc("2031-02-01T00:00:00Z"), std::nullopt).size(), 0);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("The calendar store could not be read: “%1” is damaged (").arg(path)))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(path + QStringLiteral(".corrupt"))) << refusal.toStdString();
    ASSERT_EQ(logged.size(), 1) << "once";
    EXPECT_TRUE(logged[0].contains(path)) << logged[0].toStdString();
    QFile aside(path + QStringLiteral(".corrupt"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "{not json");
    EXPECT_EQ(store.authorizationStatus(EventStore::Entity::events), 0) << "a new store, its access not yet given";
}

TEST_F(EventStoreTest, GrantsAccessFromAnotherThreadAndKeepsIt)
{
    EXPECT_EQ(store.authorizationStatus(EventStore::Entity::events), 0);
    std::atomic<bool> answered = false;
    std::thread::id answeredOn;
    store.requestFullAccess(EventStore::Entity::events, [&](bool granted, std::optional<QString> error) {
        EXPECT_TRUE(granted);
        EXPECT_FALSE(error);
        answeredOn = std::this_thread::get_id();
        answered = true;
    });
    QDeadlineTimer guard(10'000);
    while (!answered && !guard.hasExpired())
        std::this_thread::yield();
    ASSERT_TRUE(answered);
    EXPECT_NE(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(EventStore(folder.path()).authorizationStatus(EventStore::Entity::events), EventStore::fullAccess);
    EXPECT_EQ(store.authorizationStatus(EventStore::Entity::reminders), 0) << "reminders are asked for apart";
}

} // namespace
