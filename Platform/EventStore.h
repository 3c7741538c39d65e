#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tandrel {

// The person's calendars and events as the platform keeps them, standing in for the Mac's calendar
// store: "calendar.json" in the platform data folder, replaced whole and durably by every change, so
// a change survives a restart. Every store of the process over the same folder shares one parsed copy
// of the file, read once and again only when the file changed on disk, so a call costs no parse.
// Events and calendars are handed out as copies: a change is seen only once it is saved, and a call
// that reads never waits for a save being written. The calls block (a parse, a write) and belong on
// a worker. Without the file the store is fresh: one writable calendar "Calendar", the default, in
// the synced account "iCloud", one reminder list "Reminders", the default, and no events or reminders.
class EventStore {
public:
    static const QString fileName;

    enum class Entity { events, reminders };
    // The authorization status once access was granted; 0 before it was asked for.
    static constexpr int fullAccess = 3;

    // The platform's account types: local 0, Exchange 1, CalDAV 2, MobileMe 3, subscribed 4, birthdays 5.
    struct Source {
        QString id;
        QString title;
        int type = 0;
        bool operator==(const Source&) const = default;
    };

    // sRGB components from 0 to 1.
    struct Color {
        double red = 0;
        double green = 0;
        double blue = 0;
        bool operator==(const Color&) const = default;
    };

    struct Calendar {
        QString id; // given by the store when a new calendar is saved
        QString title;
        bool allowsChanges = true;
        std::optional<QString> sourceId;
        std::optional<Color> color;
        bool supportsAvailability = true;
        bool operator==(const Calendar&) const = default;
    };

    struct StructuredLocation {
        std::optional<QString> title;
        // A geographic point, with a radius in metres (0 or less: none).
        struct Point {
            double latitude = 0;
            double longitude = 0;
            bool operator==(const Point&) const = default;
        };
        std::optional<Point> point;
        double radius = 0;
        bool operator==(const StructuredLocation&) const = default;
    };

    enum class Proximity { none = 0, enter = 1, leave = 2 };

    // At an absolute date, or at an offset in seconds from the item's time (negative: before it),
    // or on arriving at or leaving a place.
    struct Alarm {
        std::optional<QDateTime> absoluteDate;
        double relativeOffset = 0;
        std::optional<StructuredLocation> location;
        Proximity proximity = Proximity::none;
        bool operator==(const Alarm&) const = default;
    };

    enum class Frequency { daily = 0, weekly = 1, monthly = 2, yearly = 3 };

    // A recurrence rule. Weekdays are 1 (Sunday) to 7 (Saturday); days of the month count from the
    // end when negative; set positions pick among a period's days. Ends at a date, after a count, or
    // never.
    struct Rule {
        Frequency frequency = Frequency::daily;
        int interval = 1;
        QList<int> daysOfWeek;
        QList<int> daysOfMonth;
        QList<int> monthsOfYear;
        QList<int> setPositions;
        std::optional<QDateTime> until;
        std::optional<qint64> count;
        bool operator==(const Rule&) const = default;
    };

    // A day alone (year, month and day), or a wall time with its zone (none: the device's).
    struct DateComponents {
        std::optional<int> year;
        std::optional<int> month;
        std::optional<int> day;
        std::optional<int> hour;
        std::optional<int> minute;
        std::optional<int> second;
        std::optional<QString> timeZone;
        bool operator==(const DateComponents&) const = default;
    };

    // What events and reminders share.
    struct CalendarItem {
        QList<Alarm> alarms;
        QList<Rule> rules;
        bool operator==(const CalendarItem&) const = default;
    };

    struct Attendee {
        std::optional<QString> name;
        std::optional<QString> url;
        int status = 0; // pending 1 … in process 7, unknown 0
        bool operator==(const Attendee&) const = default;
    };

    // An event, or one occurrence of a repeating event as a window query gives it (with the series'
    // ids and its own occurrence date). A detached occurrence was changed on its own and keeps the
    // series' ids.
    struct Event : CalendarItem {
        QString itemId; // the device id; given by the store when a new event is saved
        QString eventId;
        std::optional<QString> externalId;
        std::optional<QString> title;
        std::optional<QString> calendarId;
        std::optional<QDateTime> start;
        std::optional<QDateTime> end;
        bool allDay = false;
        std::optional<QString> timeZone; // none: floating, in the device's zone wherever it is
        std::optional<QString> location;
        std::optional<StructuredLocation> structuredLocation;
        std::optional<QString> url;
        std::optional<QString> notes;
        int availability = 0; // busy 0, free 1, tentative 2, unavailable 3; -1 where not supported
        std::optional<QDateTime> occurrenceDate;
        bool detached = false;
        QList<Attendee> attendees;
        std::optional<QString> organizer;
        bool operator==(const Event&) const = default;
    };

    // A reminder list.
    struct List {
        QString id;
        QString title;
        bool operator==(const List&) const = default;
    };

    struct Reminder : CalendarItem {
        QString itemId; // the device id; given by the store when a new reminder is saved
        std::optional<QString> externalId;
        std::optional<QString> title;
        std::optional<QString> listId;
        std::optional<DateComponents> start;
        std::optional<DateComponents> due;
        int priority = 0; // 0 none, 1 the highest to 9 the lowest
        std::optional<QString> url;
        std::optional<QString> notes;
        bool completed = false;
        std::optional<QDateTime> completionDate;
        bool operator==(const Reminder&) const = default;
    };

    // Which occurrences of a repeating event a save or removal touches.
    enum class Span { thisEvent, futureEvents };

    // The store's refusals and failures (a read-only calendar, an unknown list, an unreadable file).
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString& message);
    };

    explicit EventStore(QString folder);
    // Over "tandrel-platform" in this process's data folder.
    static EventStore ofThisProcess();

    int authorizationStatus(Entity entity) const;
    // The status as the store last read or saved the file, without touching it or waiting for a read
    // under way: none before the first read and after one that found the file unreadable. Only as new
    // as the last call that read the file (authorizationStatus on a worker brings it up to date).
    std::optional<int> knownAuthorizationStatus(Entity entity) const;
    // Grants full access and keeps it. The answer (granted, or an error) comes once, from another
    // thread.
    using AccessAnswer = std::function<void(bool granted, std::optional<QString> error)>;
    void requestFullAccess(Entity entity, AccessAnswer answer) const;

    QList<Source> sources() const;
    QList<Calendar> calendars() const;
    std::optional<Calendar> calendar(const QString& id) const;
    std::optional<Calendar> defaultCalendar() const;
    // Gives a new calendar its id.
    void saveCalendar(Calendar& calendar) const;

    // The event's zone, or the device's for a floating event.
    static QTimeZone zone(const Event& event);

    // A new, unsaved event in the device's zone.
    Event newEvent() const;
    // By device id or event id: the series itself (its first occurrence) rather than a detached one.
    std::optional<Event> item(const QString& itemId) const;
    std::optional<Event> event(const QString& eventId) const;
    // Every event with that external id, detached occurrences included, in creation order.
    QList<Event> items(const QString& externalId) const;
    // The events overlapping [start, end) in the given calendars (all without a list), in creation
    // order, a repeating event once for each occurrence, an all-day event over its whole days.
    QList<Event> events(
        const QDateTime& start, const QDateTime& end, const std::optional<QStringList>& calendarIds) const;

    // Saves a new or changed event; an occurrence of a series is saved alone ("this", detached) or
    // with every later one ("future": from the first occurrence the whole series, else the series
    // ends before it and a new one with new ids starts there). The event gets the ids it was saved
    // under. Refused when the event's stored or new calendar allows no changes.
    void save(Event& event, Span span) const;
    void remove(const Event& event, Span span) const;

    // Reminder lists in a fixed order.
    QList<List> lists() const;
    std::optional<List> defaultList() const;
    Reminder newReminder() const;
    // By device id (a space events share, so an event's id names no reminder) or by external id.
    std::optional<Reminder> reminder(const QString& itemId) const;
    QList<Reminder> reminders(const QString& externalId) const;
    // The incomplete or the completed reminders of the lists, answered once, from another thread
    // (none when the store cannot be read).
    using Fetched = std::function<void(QList<Reminder> reminders)>;
    void fetchReminders(const QStringList& listIds, bool completed, Fetched answer) const;
    // Saves a new or changed reminder; completing it sets its completion date to now, reopening it
    // clears that. The reminder gets its id and completion date.
    void saveReminder(Reminder& reminder) const;
    void removeReminder(const Reminder& reminder) const;

    // What the file holds; only the store's own source knows it.
    struct Data;

    // For tests: told on the calling thread of every read of the store, every parse of the file and
    // every save. None by default.
    enum class Access { read, parse, save };
    using Observer = std::function<void(Access access)>;
    static void observe(Observer observer);

private:
    // A file that cannot be read or decoded is set aside, once, and the load throws Error saying so;
    // an access check only reports it, leaving the job to say why.
    enum class WhenUnreadable { setAside, report };
    class Unreadable : public Error {
        using Error::Error;
    };

    // The file as last parsed or saved, shared by every store over the folder.
    struct Model;

    // The data as the file holds it now, parsed again only when the file changed.
    std::shared_ptr<const Data> current(WhenUnreadable whenUnreadable = WhenUnreadable::setAside) const;
    // Makes the change on a copy of the current data and saves it; the copy becomes current only
    // once it is saved, so a failed save leaves the store as the file is. Changes come one at a time.
    void change(const std::function<void(Data& data)>& edit) const;
    Data load(WhenUnreadable whenUnreadable) const;
    void store(const Data& data) const;
    QString path() const;

    QString m_folder;
    std::shared_ptr<Model> m_model;
};

} // namespace tandrel
