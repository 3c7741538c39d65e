/*
 * Tests a calendar store that keeps its data in one JSON file in a folder, here a temporary one
 * made anew for each test. Events are built in memory, handed to save, and read back through
 * events() for a time window or item() by id. Some tests open further stores over the same folder,
 * also from other threads, to show that they share its data. Others read, damage, replace or
 * remove the file directly, to check its text and when it is parsed again.
 */
#include "Platform/EventStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace tandrel;

namespace {

// qInstallMessageHandler takes a plain function, which can capture nothing, so messages are
// gathered here; clear the list before installing keepLog.
QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); }

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Keeps the order events() gave, so comparing lists checks the order too. Qt::ISODate prints whole
// seconds, so a difference in milliseconds does not show.
QStringList isoList(const QList<EventStore::Event>& events)
{
    QStringList texts;
    for (const auto& event : events)
        texts << event.start->toString(Qt::ISODate);
    return texts;
}

class EventStoreTest : public testing::Test {
protected:
    // Gives back an unsaved event of one hour in the default calendar, so a test can still alter
    // it before save. The start is read as UTC whatever the zone: 2031-03-05T06:00:00Z with
    // America/Chicago is midnight there.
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

    // Must stay above store: members are built in order of declaration, and store's initialiser
    // needs this path. Destruction runs in reverse, so the store goes before the folder is
    // deleted.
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
        // Filled by position: frequency, interval, weekdays (2 is Monday, 6 is Friday), days of
        // the month, months, position within the period (-1 is the last), last date, count.
        EventStore::Rule rule;
        const char* from;
        const char* to;
        QStringList expected;
    };
    // A rule's last date is included: every second day from the 1st until the 9th gives 1, 3, 5, 7
    // and 9 January. In the clock change row 15:00Z on 3 March is 09:00 in Chicago, six hours
    // behind UTC; from 9 March it is five behind, so 09:00 there is 14:00Z. That rule names no
    // weekday and takes Monday from its start.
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
        // The rows' windows overlap, so a shared store would mix in the series of earlier rows.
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
        // Occurrences share the itemId of their series, so the id alone does not tell them apart;
        // occurrenceDate does, and it equals the start while the occurrence has not been moved.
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
    // End equals start, yet the event lasts the whole of 5 March in Chicago: with allDay set, the
    // end's day is covered too.
    fair.end = fair.start;
    store.save(fair, EventStore::Span::thisEvent);
    // Midnight to midnight in Chicago is 06:00Z to 06:00Z the next day.
    EXPECT_EQ(starts("2031-03-06T05:59:00Z", "2031-03-07T00:00:00Z").size(), 1);
    // The end is exclusive: a window opening exactly at 06:00Z misses the event, while the one
    // above, opening a minute earlier, finds it.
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
    // The copy's occurrenceDate is left at 18:00Z while its start moves to 20:00Z, so the change
    // can still be tied to the occurrence it came from.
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
    // The five Mondays are 5, 12, 19 and 26 May and 2 June. futureEvents cuts the series at the
    // fourth: the old one keeps what lies before, and this event starts a series with a new id.
    // The count is shared out, three and two, so nothing appears after 2 June.
    store.save(fourth, EventStore::Span::futureEvents);
    EXPECT_NE(fourth.itemId, id);

    QStringList titles;
    for (const auto& one : store.events(utc("2031-05-01T00:00:00Z"), utc("2031-07-01T00:00:00Z"), std::nullopt))
        titles << *one.title + ' ' + one.start->toString(Qt::ISODate);
    // The order is not by date throughout: the moved occurrence of 12 May comes after the series'
    // own of 19 May.
    EXPECT_EQ(titles,
        (QStringList { "Class 2031-05-05T18:00:00Z", "Class 2031-05-19T18:00:00Z", "Moved 2031-05-12T20:00:00Z",
            "Later 2031-05-26T18:00:00Z", "Later 2031-06-02T18:00:00Z" }));

    // From its first occurrence "future" is the whole series.
    store.remove(*store.item(id), EventStore::Span::futureEvents);
    // The detached occurrence of 12 May went with its series, whose id it shares; these two stay
    // because the split gave them another id.
    EXPECT_EQ(starts("2031-05-01T00:00:00Z", "2031-07-01T00:00:00Z"),
        (QStringList { "2031-05-26T18:00:00Z", "2031-06-02T18:00:00Z" }));
}

TEST_F(EventStoreTest, AReadOnlyCalendarRefusesSavesAndRemovals)
{
    // The last field makes the calendar read-only. The id starts empty, so it is used below only
    // after saveCalendar.
    EventStore::Calendar locked { {}, QStringLiteral("Holidays"), false, store.sources().front().id, std::nullopt,
        true };
    store.saveCalendar(locked);
    EventStore::Event plain = event("2031-01-01T09:00:00Z", "UTC");
    store.save(plain, EventStore::Span::thisEvent);

    EventStore::Event moved = plain;
    moved.calendarId = locked.id;
    // What counts is the calendar the event is going to, though the one it lies in can be written.
    // The item read back must still be in the old one: a refused save moves nothing.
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
    // The known status comes from memory, so it is still the 0 from before the damage. The order
    // of these checks matters: authorizationStatus reads the file, after which the known value is
    // gone.
    EXPECT_EQ(store.knownAuthorizationStatus(EventStore::Entity::events), 0) << "as saved, the file not read again";
    EXPECT_EQ(store.authorizationStatus(EventStore::Entity::events), EventStore::fullAccess);
    EXPECT_EQ(store.knownAuthorizationStatus(EventStore::Entity::events), std::nullopt)
        << "nothing is known of a file that can't be read";
    const QString path = folder.filePath(EventStore::fileName);
    logged.clear();
    const auto previous = qInstallMessageHandler(keepLog);
    QString refusal;
    // The first read throws and sets the bad file aside; the second, outside the try, then finds
    // an empty store.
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
    EXPECT_EQ(store.knownAuthorizationStatus(EventStore::Entity::events), std::nullopt) << "not read yet";
    EXPECT_EQ(store.authorizationStatus(EventStore::Entity::events), 0);
    std::atomic<bool> answered = false;
    std::thread::id answeredOn;
    // The callback runs on another thread. answeredOn is a plain variable, so it is written before
    // the atomic flag: once the loop below sees answered as true, that write is visible too.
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
    EXPECT_EQ(store.knownAuthorizationStatus(EventStore::Entity::events), EventStore::fullAccess) << "known as saved";
    EXPECT_EQ(EventStore(folder.path()).authorizationStatus(EventStore::Entity::events), EventStore::fullAccess);
    EXPECT_EQ(store.authorizationStatus(EventStore::Entity::reminders), 0) << "reminders are asked for apart";
}

// The store writes its file's text itself; it must be the text QJsonDocument gives for the same
// values, and read back to what was saved.
TEST_F(EventStoreTest, WritesTheFileAsQJsonDocumentWouldAndReadsItBack)
{
    EventStore::Calendar tinted { QString(), QStringLiteral("Work \"A\""), true, store.sources().front().id,
        EventStore::Color { 1, 0.5, 0.1 }, false };
    store.saveCalendar(tinted);
    EventStore::Rule weekly;
    weekly.frequency = EventStore::Frequency::weekly;
    weekly.interval = 2;
    weekly.daysOfWeek = { 2 };
    weekly.count = 12;
    EventStore::Event rich = event("2031-01-06T09:00:00.250Z", "America/Chicago", weekly);
    rich.calendarId = tinted.id;
    rich.externalId = QStringLiteral("ext-1");
    // Holds the kinds of character JSON text treats differently: tab and newline with short
    // escapes, the quote and backslash, a control character that needs a numeric escape, and
    // characters beyond ASCII, the last of which takes two units in a QString.
    rich.notes = QStringLiteral("tab\tline\nquote\" back\\ bell\a café ✓ 🎉");
    rich.url = QStringLiteral("https://example.com/?a=1&b=2");
    rich.location = QStringLiteral("Room 4");
    rich.structuredLocation = EventStore::StructuredLocation { QStringLiteral("Room 4"),
        EventStore::StructuredLocation::Point { 41.8781136, -87.6297982 }, 25.5 };
    // Between them the two alarms and the two attendees both fill and leave out their optional
    // fields, so each form is written and read.
    rich.alarms << EventStore::Alarm { utc("2031-01-06T08:45:00Z"), 0, std::nullopt, EventStore::Proximity::none }
                << EventStore::Alarm { std::nullopt, -900, rich.structuredLocation, EventStore::Proximity::leave };
    rich.attendees << EventStore::Attendee { QStringLiteral("Ana"), QStringLiteral("mailto:ana@example.com"), 2 }
                   << EventStore::Attendee { std::nullopt, std::nullopt, 0 };
    rich.organizer = QStringLiteral("Ana");
    store.save(rich, EventStore::Span::thisEvent);
    // Every second Monday from 6 January makes the 20th the next occurrence; a window on the 13th
    // would be empty.
    const auto later = store.events(utc("2031-01-20T00:00:00Z"), utc("2031-01-21T00:00:00Z"), std::nullopt);
    ASSERT_EQ(later.size(), 1);
    EventStore::Event moved = later.front();
    moved.title = QStringLiteral("Moved");
    store.save(moved, EventStore::Span::thisEvent);
    EventStore::Reminder reminder = store.newReminder();
    reminder.title = QStringLiteral("Milk");
    reminder.listId = store.defaultList()->id;
    reminder.due = EventStore::DateComponents { 2031, 1, 6, 9, 30, 0, QStringLiteral("Europe/Paris") };
    reminder.start = EventStore::DateComponents { 2031, 1, 5 };
    reminder.priority = 1;
    reminder.completed = true;
    reminder.rules << weekly;
    store.saveReminder(reminder);

    const QString path = folder.filePath(EventStore::fileName);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QJsonParseError problem;
    const QJsonDocument read = QJsonDocument::fromJson(written, &problem);
    ASSERT_EQ(problem.error, QJsonParseError::NoError) << problem.errorString().toStdString();
    // Compact output has no spaces and gives an object's keys in sorted order, so the file must do
    // the same, with the same digits in its numbers.
    EXPECT_EQ(QString::fromUtf8(read.toJson(QJsonDocument::Compact)), QString::fromUtf8(written));

    // Read again from the file, as another process would.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime));
    const EventStore::Event series = *store.item(rich.itemId);
    EventStore::Event expected = rich;
    // item() gives a series as its first occurrence, with occurrenceDate set to the start, so the
    // expected value gets the same.
    expected.occurrenceDate = expected.start;
    EXPECT_EQ(series, expected);
    EXPECT_EQ(*store.reminder(reminder.itemId), reminder);
    EXPECT_EQ(*store.calendar(tinted.id), tinted);
    EXPECT_EQ(store.events(utc("2031-01-20T00:00:00Z"), utc("2031-01-21T00:00:00Z"), std::nullopt).front().title,
        QStringLiteral("Moved"));
}

TEST_F(EventStoreTest, ParsesTheFileOnceAndAgainOnlyWhenItChangedOnDisk)
{
    EventStore::Event plain = event("2031-01-01T09:00:00Z", "UTC");
    store.save(plain, EventStore::Span::thisEvent);
    std::atomic<int> parses = 0;
    // observe is static, so it also sees the reads of the short-lived stores in title. The
    // comparison adds 1 for a parse and 0 otherwise.
    EventStore::observe([&](EventStore::Access access) { parses += access == EventStore::Access::parse; });
    // Opens a new store on each call, so an answer without a parse means that the parsed data is
    // shared between store objects.
    const auto title = [&] {
        const auto found = EventStore(folder.path()).item(plain.itemId);
        return found ? found->title.value_or(QString()) : QStringLiteral("(none)");
    };
    for (int read = 0; read < 5; ++read)
        EXPECT_EQ(title(), QStringLiteral("Class"));
    EXPECT_EQ(parses, 0) << "the save left the store parsed";

    const QString path = folder.filePath(EventStore::fileName);
    const auto rewritten = [&](const char* from, const char* to) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll().replace(from, to);
    };
    const auto write = [](const QString& at, const QByteArray& bytes) {
        QFile file(at);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* title;
    };
    // The rows run in order and build on one another: the second looks for the title the first one
    // left.
    const Case cases[] {
        { "replaced by another program",
            [&] {
                write(path + QStringLiteral(".new"), rewritten("\"Class\"", "\"Replaced\""));
                // On POSIX std::rename puts the new file over the old in one step; QFile::rename
                // refuses when the target exists.
                ASSERT_EQ(std::rename(qPrintable(path + QStringLiteral(".new")), qPrintable(path)), 0);
            },
            "Replaced" },
        // The same size in the same file: only its times tell. They are set apart, since two writes
        // within one tick of the kernel's clock carry the same time.
        { "edited in place to the same size",
            [&] {
                write(path, rewritten("\"Replaced\"", "\"Edited!!\""));
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(
                    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime));
            },
            "Edited!!" },
        { "removed", [&] { ASSERT_TRUE(QFile::remove(path)); }, "(none)" },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        one.change();
        parses = 0;
        EXPECT_EQ(title(), QString::fromLatin1(one.title));
        EXPECT_EQ(title(), QString::fromLatin1(one.title));
        // Two reads, one parse: the first notices the change and the second uses its result. A
        // removed file counts as one parse too.
        EXPECT_EQ(parses, 1);
    }
    // The observer refers to the local parses, so it has to go before the test returns.
    EventStore::observe(nullptr);
}

TEST_F(EventStoreTest, ChangesFromManyThreadsAtOnceAreAllKept)
{
    const QString calendar = store.defaultCalendar()->id;
    constexpr int threads = 4;
    constexpr int each = 6;
    std::vector<std::thread> savers;
    for (int thread = 0; thread < threads; ++thread) {
        // thread is copied because the loop goes on changing it; the other locals can be captured
        // by reference, as the threads are joined before those end.
        savers.emplace_back([&, thread] {
            const EventStore own(folder.path());
            for (int n = 0; n < each; ++n) {
                EventStore::Event made = own.newEvent();
                made.title = QStringLiteral("%1.%2").arg(thread).arg(n);
                made.calendarId = calendar;
                made.start = utc("2031-01-01T09:00:00Z").addSecs(n * 60);
                // Reading, changing and writing the file must not interleave with another store's
                // save. If two stores started from the same text, the later write would drop the
                // earlier one's event and the total would fall short of 4 × 6 = 24.
                own.save(made, EventStore::Span::thisEvent);
                EventStore::Reminder reminder = own.newReminder();
                reminder.listId = own.defaultList()->id;
                own.saveReminder(reminder);
            }
        });
    }
    // The grant goes into the same file while the savers may still be at work, so it must neither
    // be lost nor undo their changes.
    std::atomic<bool> granted = false;
    store.requestFullAccess(EventStore::Entity::reminders, [&](bool, std::optional<QString>) { granted = true; });
    for (std::thread& saver : savers)
        saver.join();
    QDeadlineTimer guard(10'000);
    while (!granted && !guard.hasExpired())
        std::this_thread::yield();

    QFile file(folder.filePath(EventStore::fileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(kept["events"].toArray().size(), threads * each);
    EXPECT_EQ(kept["reminders"].toArray().size(), threads * each);
    EXPECT_EQ(kept["access"].toObject()["reminders"].toInt(), EventStore::fullAccess);
    // Starts run from 09:00 to 09:05, so the one-day window takes in all 24 events.
    EXPECT_EQ(store.events(utc("2031-01-01T00:00:00Z"), utc("2031-01-02T00:00:00Z"), std::nullopt).size(),
        threads * each);
}

} // namespace
