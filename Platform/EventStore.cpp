#include "Platform/EventStore.h"

#include "Platform/DurableFile.h"
#include "Platform/Recurrence.h"
#include "Platform/WallTime.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUuid>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <mutex>

namespace tandrel {

const QString EventStore::fileName = QStringLiteral("calendar.json");

namespace {

// Every store of the process over any folder: a change is read, made and written whole under it,
// so an access grant from another thread cannot undo a job's save.
std::mutex storeLock;

// The fresh store's account and calendar keep their ids, so an unchanged store needs no file.
const QString freshSourceId = QStringLiteral("6C2B0E55-3D0A-4B8E-9E55-1C0A51D00001");
const QString freshCalendarId = QStringLiteral("6C2B0E55-3D0A-4B8E-9E55-1C0A51D00002");
const QString freshListId = QStringLiteral("6C2B0E55-3D0A-4B8E-9E55-1C0A51D00003");

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QJsonValue text(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

std::optional<QString> textOf(const QJsonValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

QJsonValue moment(const std::optional<QDateTime>& value)
{
    return value ? QJsonValue(value->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

std::optional<QDateTime> momentOf(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QDateTime read = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return read.isValid() ? std::optional(read.toUTC()) : std::nullopt;
}

QJsonArray numbers(const QList<int>& values)
{
    QJsonArray array;
    for (const int value : values)
        array.append(value);
    return array;
}

QList<int> numbersOf(const QJsonValue& value)
{
    QList<int> read;
    for (const QJsonValue& element : value.toArray()) {
        if (element.isDouble())
            read << element.toInt();
    }
    return read;
}

QJsonObject locationJSON(const EventStore::StructuredLocation& location)
{
    QJsonObject object { { "title", text(location.title) }, { "radius", location.radius } };
    if (location.point)
        object.insert("point", QJsonArray { location.point->latitude, location.point->longitude });
    return object;
}

std::optional<EventStore::StructuredLocation> locationOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    EventStore::StructuredLocation location { textOf(object["title"]), std::nullopt, object["radius"].toDouble() };
    const QJsonArray point = object["point"].toArray();
    if (point.size() == 2)
        location.point = EventStore::StructuredLocation::Point { point[0].toDouble(), point[1].toDouble() };
    return location;
}

QJsonObject itemJSON(const EventStore::CalendarItem& item)
{
    QJsonArray alarms;
    for (const auto& alarm : item.alarms) {
        QJsonObject object { { "date", moment(alarm.absoluteDate) }, { "offset", alarm.relativeOffset },
            { "proximity", int(alarm.proximity) } };
        if (alarm.location)
            object.insert("location", locationJSON(*alarm.location));
        alarms.append(object);
    }
    QJsonArray rules;
    for (const auto& rule : item.rules) {
        rules.append(QJsonObject { { "frequency", int(rule.frequency) }, { "interval", rule.interval },
            { "daysOfWeek", numbers(rule.daysOfWeek) }, { "daysOfMonth", numbers(rule.daysOfMonth) },
            { "monthsOfYear", numbers(rule.monthsOfYear) }, { "setPositions", numbers(rule.setPositions) },
            { "until", moment(rule.until) },
            { "count", rule.count ? QJsonValue(double(*rule.count)) : QJsonValue() } });
    }
    return { { "alarms", alarms }, { "rules", rules } };
}

void readItem(const QJsonObject& object, EventStore::CalendarItem& item)
{
    for (const QJsonValue& value : object["alarms"].toArray()) {
        const QJsonObject alarm = value.toObject();
        item.alarms << EventStore::Alarm { momentOf(alarm["date"]), alarm["offset"].toDouble(),
            locationOf(alarm["location"]), EventStore::Proximity(std::clamp(alarm["proximity"].toInt(), 0, 2)) };
    }
    for (const QJsonValue& value : object["rules"].toArray()) {
        const QJsonObject rule = value.toObject();
        item.rules << EventStore::Rule { EventStore::Frequency(std::clamp(rule["frequency"].toInt(), 0, 3)),
            std::max(rule["interval"].toInt(1), 1), numbersOf(rule["daysOfWeek"]), numbersOf(rule["daysOfMonth"]),
            numbersOf(rule["monthsOfYear"]), numbersOf(rule["setPositions"]), momentOf(rule["until"]),
            rule["count"].isDouble() ? std::optional<qint64>(qint64(rule["count"].toDouble())) : std::nullopt };
    }
}

} // namespace

// As kept in the file: a series also keeps the original dates of its occurrences that were removed
// or detached.
struct StoredEvent {
    EventStore::Event event;
    QList<QDateTime> exceptions;
};

struct EventStore::Data {
    int eventAccess = 0;
    int reminderAccess = 0;
    QList<Source> sources;
    QList<Calendar> calendars;
    std::optional<QString> defaultCalendar;
    QList<StoredEvent> events;
    QList<List> lists;
    std::optional<QString> defaultList;
    QList<Reminder> reminders;

    static Data fresh()
    {
        Data data;
        data.sources << Source { freshSourceId, QStringLiteral("iCloud"), 2 };
        data.calendars << Calendar { freshCalendarId, QStringLiteral("Calendar"), true, freshSourceId, std::nullopt,
            true };
        data.defaultCalendar = freshCalendarId;
        data.lists << List { freshListId, QStringLiteral("Reminders") };
        data.defaultList = freshListId;
        return data;
    }

    StoredEvent* master(const QString& itemId)
    {
        for (auto& stored : events) {
            if (stored.event.itemId == itemId && !stored.event.detached)
                return &stored;
        }
        return nullptr;
    }

    StoredEvent* detached(const QString& itemId, const std::optional<QDateTime>& occurrence)
    {
        for (auto& stored : events) {
            if (stored.event.itemId == itemId && stored.event.detached && stored.event.occurrenceDate == occurrence)
                return &stored;
        }
        return nullptr;
    }

    const Calendar* calendar(const std::optional<QString>& id) const
    {
        const auto found = std::find_if(
            calendars.begin(), calendars.end(), [&](const Calendar& calendar) { return calendar.id == id; });
        return found == calendars.end() ? nullptr : &*found;
    }
};

namespace {

QJsonObject eventJSON(const StoredEvent& stored)
{
    const EventStore::Event& event = stored.event;
    QJsonObject object = itemJSON(event);
    QJsonArray attendees;
    for (const auto& attendee : event.attendees)
        attendees.append(QJsonObject {
            { "name", text(attendee.name) }, { "url", text(attendee.url) }, { "status", attendee.status } });
    QJsonArray exceptions;
    for (const QDateTime& date : stored.exceptions)
        exceptions.append(moment(date));
    const std::initializer_list<std::pair<QString, QJsonValue>> fields {
        { "id", event.itemId },
        { "eventId", event.eventId },
        { "externalId", text(event.externalId) },
        { "title", text(event.title) },
        { "calendar", text(event.calendarId) },
        { "start", moment(event.start) },
        { "end", moment(event.end) },
        { "allDay", event.allDay },
        { "timeZone", text(event.timeZone) },
        { "location", text(event.location) },
        { "structuredLocation",
            event.structuredLocation ? QJsonValue(locationJSON(*event.structuredLocation)) : QJsonValue() },
        { "url", text(event.url) },
        { "notes", text(event.notes) },
        { "availability", event.availability },
        { "occurrenceDate", moment(event.occurrenceDate) },
        { "detached", event.detached },
        { "attendees", attendees },
        { "organizer", text(event.organizer) },
        { "exceptions", exceptions },
    };
    for (const auto& [key, value] : fields)
        object.insert(key, value);
    return object;
}

StoredEvent eventOf(const QJsonObject& object)
{
    StoredEvent stored;
    EventStore::Event& event = stored.event;
    readItem(object, event);
    event.itemId = object["id"].toString();
    event.eventId = object["eventId"].toString(event.itemId);
    event.externalId = textOf(object["externalId"]);
    event.title = textOf(object["title"]);
    event.calendarId = textOf(object["calendar"]);
    event.start = momentOf(object["start"]);
    event.end = momentOf(object["end"]);
    event.allDay = object["allDay"].toBool();
    event.timeZone = textOf(object["timeZone"]);
    event.location = textOf(object["location"]);
    event.structuredLocation = locationOf(object["structuredLocation"]);
    event.url = textOf(object["url"]);
    event.notes = textOf(object["notes"]);
    event.availability = object["availability"].toInt(0);
    event.occurrenceDate = momentOf(object["occurrenceDate"]);
    event.detached = object["detached"].toBool();
    for (const QJsonValue& value : object["attendees"].toArray()) {
        const QJsonObject attendee = value.toObject();
        event.attendees << EventStore::Attendee { textOf(attendee["name"]), textOf(attendee["url"]),
            attendee["status"].toInt() };
    }
    event.organizer = textOf(object["organizer"]);
    for (const QJsonValue& value : object["exceptions"].toArray()) {
        if (const auto date = momentOf(value))
            stored.exceptions << *date;
    }
    return stored;
}

// The moments an event covers: an all-day event its whole days, from the first day's midnight to
// the midnight after its last day, in its zone.
std::pair<QDateTime, QDateTime> covered(const EventStore::Event& event)
{
    const QDateTime start = *event.start;
    const QDateTime end = event.end && *event.end > start ? *event.end : start;
    if (!event.allDay)
        return { start, end };
    const QTimeZone zone = EventStore::zone(event);
    const QDate first = start.toTimeZone(zone).date();
    const QDate last = end.toTimeZone(zone).date();
    return { WallTime::resolve(first, QTime(0, 0), zone).value_or(start),
        WallTime::resolve(last.addDays(1), QTime(0, 0), zone).value_or(end) };
}

bool overlaps(const EventStore::Event& event, const QDateTime& start, const QDateTime& end)
{
    if (!event.start)
        return false;
    const auto [from, to] = covered(event);
    // An instant event inside the window counts.
    return from < end && (to > start || (from == to && from >= start));
}

bool isSeries(const StoredEvent& stored)
{
    return !stored.event.detached && !stored.event.rules.isEmpty() && stored.event.start;
}

// The series' occurrence starts before `stop`, its removed and detached ones left out.
QList<QDateTime> occurrences(const StoredEvent& series, const QDateTime& stop)
{
    QList<QDateTime> starts
        = Recurrence::starts(series.event.rules.front(), *series.event.start, EventStore::zone(series.event), stop);
    starts.removeIf([&](const QDateTime& start) { return series.exceptions.contains(start); });
    return starts;
}

EventStore::Event occurrence(const EventStore::Event& series, const QDateTime& start)
{
    EventStore::Event copy = series;
    const qint64 length = series.end ? series.start->msecsTo(*series.end) : 0;
    if (series.allDay) {
        // Whole days: the same number of days after the new start, at its midnight.
        const QTimeZone zone = EventStore::zone(series);
        const qint64 days
            = series.start->toTimeZone(zone).date().daysTo(series.end.value_or(*series.start).toTimeZone(zone).date());
        copy.end = WallTime::resolve(start.toTimeZone(zone).date().addDays(days), QTime(0, 0), zone).value_or(start);
    } else {
        copy.end = start.addMSecs(length);
    }
    copy.start = start;
    copy.occurrenceDate = start;
    return copy;
}

// What a lookup hands out: a plain event or a series names its own start as its occurrence.
EventStore::Event handedOut(const EventStore::Event& event)
{
    EventStore::Event copy = event;
    if (!copy.detached)
        copy.occurrenceDate = copy.start;
    return copy;
}

// Ends the series before the occurrence at `at`: a count keeps the occurrences before it, an end
// date moves to the second before it; what was removed or detached from there on goes.
void endBefore(EventStore::Data& data, StoredEvent& series, const QDateTime& at)
{
    EventStore::Rule& rule = series.event.rules.front();
    if (rule.count)
        rule.count = Recurrence::starts(rule, *series.event.start, EventStore::zone(series.event), at).size();
    else
        rule.until = at.addSecs(-1);
    series.exceptions.removeIf([&](const QDateTime& date) { return date >= at; });
    const QString itemId = series.event.itemId;
    data.events.removeIf([&](const StoredEvent& stored) {
        return stored.event.itemId == itemId && stored.event.detached && stored.event.occurrenceDate >= at;
    });
}

[[noreturn]] void refuse(const QString& message)
{
    throw EventStore::Error(message);
}

void checkWritable(const EventStore::Data& data, const std::optional<QString>& calendarId)
{
    const EventStore::Calendar* calendar = data.calendar(calendarId);
    if (!calendar)
        refuse(QStringLiteral("That calendar is not in the calendar store."));
    if (!calendar->allowsChanges)
        refuse(QStringLiteral("The calendar “%1” is read-only.").arg(calendar->title));
}

} // namespace

namespace {

QJsonValue componentsJSON(const std::optional<EventStore::DateComponents>& parts)
{
    if (!parts)
        return QJsonValue();
    QJsonObject object;
    const std::pair<const char*, const std::optional<int>*> numbers[] { { "year", &parts->year }, { "month", &parts->month },
        { "day", &parts->day }, { "hour", &parts->hour }, { "minute", &parts->minute }, { "second", &parts->second } };
    for (const auto& [key, value] : numbers) {
        if (*value)
            object.insert(QString::fromLatin1(key), **value);
    }
    if (parts->timeZone)
        object.insert("timeZone", *parts->timeZone);
    return object;
}

std::optional<EventStore::DateComponents> componentsOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto number = [&](const char* key) { return object[key].isDouble() ? std::optional(object[key].toInt()) : std::nullopt; };
    return EventStore::DateComponents { number("year"), number("month"), number("day"), number("hour"), number("minute"),
        number("second"), textOf(object["timeZone"]) };
}

QJsonObject reminderJSON(const EventStore::Reminder& reminder)
{
    QJsonObject object = itemJSON(reminder);
    const std::initializer_list<std::pair<QString, QJsonValue>> fields {
        { "id", reminder.itemId },
        { "externalId", text(reminder.externalId) },
        { "title", text(reminder.title) },
        { "list", text(reminder.listId) },
        { "start", componentsJSON(reminder.start) },
        { "due", componentsJSON(reminder.due) },
        { "priority", reminder.priority },
        { "url", text(reminder.url) },
        { "notes", text(reminder.notes) },
        { "completed", reminder.completed },
        { "completionDate", moment(reminder.completionDate) },
    };
    for (const auto& [key, value] : fields)
        object.insert(key, value);
    return object;
}

EventStore::Reminder reminderOf(const QJsonObject& object)
{
    EventStore::Reminder reminder;
    readItem(object, reminder);
    reminder.itemId = object["id"].toString();
    reminder.externalId = textOf(object["externalId"]);
    reminder.title = textOf(object["title"]);
    reminder.listId = textOf(object["list"]);
    reminder.start = componentsOf(object["start"]);
    reminder.due = componentsOf(object["due"]);
    reminder.priority = object["priority"].toInt();
    reminder.url = textOf(object["url"]);
    reminder.notes = textOf(object["notes"]);
    reminder.completed = object["completed"].toBool();
    reminder.completionDate = momentOf(object["completionDate"]);
    return reminder;
}

} // namespace

EventStore::Error::Error(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

EventStore::EventStore(QString folder)
    : m_folder(std::move(folder))
{
}

EventStore EventStore::ofThisProcess()
{
    return EventStore(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tandrel-platform"));
}

QString EventStore::path() const
{
    return QDir(m_folder).filePath(fileName);
}

EventStore::Data EventStore::load(WhenUnreadable whenUnreadable) const
{
    QFile file(path());
    if (!file.exists())
        return Data::fresh();
    QString unreadable;
    QJsonDocument document;
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable = file.errorString();
    } else {
        QJsonParseError problem {};
        document = QJsonDocument::fromJson(file.readAll(), &problem);
        if (problem.error != QJsonParseError::NoError)
            unreadable = problem.errorString();
        else if (!document.isObject())
            unreadable = QStringLiteral("not a JSON object");
    }
    if (!unreadable.isEmpty()) {
        if (whenUnreadable == WhenUnreadable::report)
            throw Unreadable(unreadable);
        // Out of the way, so the next write cannot destroy it unseen.
        DurableFile::setAside(path(), QStringLiteral("The calendar store"), unreadable);
        refuse(QStringLiteral("The calendar store could not be read: “%1” is damaged (%2). It was set aside as “%3”; "
                              "turning Calendar or Reminders on again in Tandrel starts a new store.")
                   .arg(path(), unreadable, DurableFile::setAsidePath(path())));
    }
    const QJsonObject root = document.object();

    // A half the file does not hold yet (a file from before reminders were kept) is fresh.
    Data data = Data::fresh();
    data.eventAccess = root["access"].toObject()["events"].toInt();
    data.reminderAccess = root["access"].toObject()["reminders"].toInt();
    if (root.contains("calendars")) {
        data.sources.clear();
        data.calendars.clear();
        for (const QJsonValue& value : root["sources"].toArray()) {
            const QJsonObject source = value.toObject();
            data.sources << Source { source["id"].toString(), source["title"].toString(), source["type"].toInt() };
        }
        for (const QJsonValue& value : root["calendars"].toArray()) {
            const QJsonObject object = value.toObject();
            Calendar calendar { object["id"].toString(), object["title"].toString(), object["allowsChanges"].toBool(true),
                textOf(object["source"]), std::nullopt, object["supportsAvailability"].toBool(true) };
            const QJsonArray color = object["color"].toArray();
            if (color.size() == 3)
                calendar.color = Color { color[0].toDouble(), color[1].toDouble(), color[2].toDouble() };
            data.calendars << calendar;
        }
        data.defaultCalendar = textOf(root["defaultCalendar"]);
    }
    for (const QJsonValue& value : root["events"].toArray())
        data.events << eventOf(value.toObject());
    if (root.contains("lists")) {
        data.lists.clear();
        for (const QJsonValue& value : root["lists"].toArray())
            data.lists << List { value["id"].toString(), value["title"].toString() };
        data.defaultList = textOf(root["defaultList"]);
    }
    for (const QJsonValue& value : root["reminders"].toArray())
        data.reminders << reminderOf(value.toObject());
    return data;
}

void EventStore::store(const Data& data) const
{
    QJsonArray sources;
    for (const Source& source : data.sources)
        sources.append(QJsonObject { { "id", source.id }, { "title", source.title }, { "type", source.type } });
    QJsonArray calendars;
    for (const Calendar& calendar : data.calendars) {
        QJsonObject object { { "id", calendar.id }, { "title", calendar.title },
            { "allowsChanges", calendar.allowsChanges }, { "source", text(calendar.sourceId) },
            { "supportsAvailability", calendar.supportsAvailability } };
        if (calendar.color)
            object.insert("color", QJsonArray { calendar.color->red, calendar.color->green, calendar.color->blue });
        calendars.append(object);
    }
    QJsonArray events;
    for (const StoredEvent& stored : data.events)
        events.append(eventJSON(stored));
    QJsonArray lists;
    for (const List& list : data.lists)
        lists.append(QJsonObject { { "id", list.id }, { "title", list.title } });
    QJsonArray reminders;
    for (const Reminder& reminder : data.reminders)
        reminders.append(reminderJSON(reminder));
    const QJsonObject root { { "access",
                                 QJsonObject { { "events", data.eventAccess }, { "reminders", data.reminderAccess } } },
        { "sources", sources }, { "calendars", calendars }, { "defaultCalendar", text(data.defaultCalendar) },
        { "events", events }, { "lists", lists }, { "defaultList", text(data.defaultList) }, { "reminders", reminders } };

    try {
        DurableFile::makeFolder(m_folder);
        DurableFile::replace(path(), QJsonDocument(root).toJson(QJsonDocument::Compact));
    } catch (const DurableFile::Error& error) {
        refuse(QStringLiteral("The calendar store could not be saved: ") + error.reason());
    }
}

int EventStore::authorizationStatus(Entity entity) const
{
    std::lock_guard guard(storeLock);
    try {
        const Data data = load(WhenUnreadable::report);
        return entity == Entity::events ? data.eventAccess : data.reminderAccess;
    } catch (const Unreadable&) {
        // The job goes on to the store, which says it could not be read: "turned off" would send the
        // person looking in the wrong place.
        return fullAccess;
    } catch (const Error&) {
        return 0;
    }
}

void EventStore::requestFullAccess(Entity entity, AccessAnswer answer) const
{
    [[maybe_unused]] auto pending = QtConcurrent::run([store = *this, entity, answer = std::move(answer)] {
        try {
            std::lock_guard guard(storeLock);
            Data data = Data::fresh();
            try {
                data = store.load();
            } catch (const Error&) {
                // Set aside: access starts a new store.
                if (QFile::exists(store.path()))
                    throw;
            }
            (entity == Entity::events ? data.eventAccess : data.reminderAccess) = fullAccess;
            store.store(data);
        } catch (const Error& error) {
            answer(false, QString::fromStdString(error.what()));
            return;
        }
        answer(true, std::nullopt);
    });
}

QList<EventStore::Source> EventStore::sources() const
{
    std::lock_guard guard(storeLock);
    return load().sources;
}

QList<EventStore::Calendar> EventStore::calendars() const
{
    std::lock_guard guard(storeLock);
    return load().calendars;
}

std::optional<EventStore::Calendar> EventStore::calendar(const QString& id) const
{
    std::lock_guard guard(storeLock);
    const Data data = load();
    const Calendar* found = data.calendar(id);
    return found ? std::optional(*found) : std::nullopt;
}

std::optional<EventStore::Calendar> EventStore::defaultCalendar() const
{
    std::lock_guard guard(storeLock);
    const Data data = load();
    const Calendar* found = data.calendar(data.defaultCalendar);
    return found ? std::optional(*found) : std::nullopt;
}

void EventStore::saveCalendar(Calendar& calendar) const
{
    std::lock_guard guard(storeLock);
    Data data = load();
    if (calendar.id.isEmpty())
        calendar.id = newId();
    const auto existing = std::find_if(
        data.calendars.begin(), data.calendars.end(), [&](const Calendar& kept) { return kept.id == calendar.id; });
    if (existing != data.calendars.end())
        *existing = calendar;
    else
        data.calendars << calendar;
    store(data);
}

QTimeZone EventStore::zone(const Event& event)
{
    if (event.timeZone) {
        const QTimeZone named(event.timeZone->toUtf8());
        if (named.isValid())
            return named;
    }
    return QTimeZone::systemTimeZone();
}

EventStore::Event EventStore::newEvent() const
{
    Event event;
    event.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return event;
}

std::optional<EventStore::Event> EventStore::item(const QString& itemId) const
{
    std::lock_guard guard(storeLock);
    Data data = load();
    if (const StoredEvent* found = data.master(itemId))
        return handedOut(found->event);
    for (const StoredEvent& stored : data.events) {
        if (stored.event.itemId == itemId)
            return handedOut(stored.event);
    }
    return std::nullopt;
}

std::optional<EventStore::Event> EventStore::event(const QString& eventId) const
{
    std::lock_guard guard(storeLock);
    const Data data = load();
    std::optional<Event> found;
    for (const StoredEvent& stored : data.events) {
        if (stored.event.eventId == eventId && (!found || (found->detached && !stored.event.detached)))
            found = handedOut(stored.event);
    }
    return found;
}

QList<EventStore::Event> EventStore::items(const QString& externalId) const
{
    std::lock_guard guard(storeLock);
    QList<Event> found;
    for (const StoredEvent& stored : load().events) {
        if (stored.event.externalId == externalId)
            found << handedOut(stored.event);
    }
    return found;
}

QList<EventStore::Event> EventStore::events(
    const QDateTime& start, const QDateTime& end, const std::optional<QStringList>& calendarIds) const
{
    std::lock_guard guard(storeLock);
    QList<Event> found;
    for (const StoredEvent& stored : load().events) {
        const Event& event = stored.event;
        if (calendarIds && !calendarIds->contains(event.calendarId.value_or(QString())))
            continue;
        if (!isSeries(stored)) {
            if (overlaps(event, start, end))
                found << handedOut(event);
            continue;
        }
        for (const QDateTime& at : occurrences(stored, end)) {
            Event one = occurrence(event, at);
            if (overlaps(one, start, end))
                found << std::move(one);
        }
    }
    return found;
}

void EventStore::save(Event& event, Span span) const
{
    std::lock_guard guard(storeLock);
    Data data = load();
    checkWritable(data, event.calendarId);
    StoredEvent* stored
        = event.detached ? data.detached(event.itemId, event.occurrenceDate) : data.master(event.itemId);
    if (stored)
        checkWritable(data, stored->event.calendarId);

    // The occurrence alone, changed on its own under the series' ids.
    const auto detach = [&](const QDateTime& at) {
        Event alone = event;
        alone.rules.clear();
        alone.detached = true;
        alone.occurrenceDate = at;
        stored->exceptions << at;
        data.events << StoredEvent { alone, {} };
        event = alone;
    };

    if (!stored) {
        if (event.itemId.isEmpty()) {
            event.itemId = newId();
            event.eventId = newId();
        }
        event.occurrenceDate = std::nullopt;
        data.events << StoredEvent { event, {} };
    } else if (isSeries(*stored) && event.occurrenceDate && *event.occurrenceDate != *stored->event.start) {
        const QDateTime at = *event.occurrenceDate;
        if (span == Span::thisEvent) {
            detach(at);
        } else {
            // The part from this occurrence on becomes a series of its own; a count goes on counting.
            const Rule before = stored->event.rules.front();
            const qint64 earlier
                = Recurrence::starts(before, *stored->event.start, EventStore::zone(stored->event), at).size();
            endBefore(data, *data.master(event.itemId), at);
            Event later = event;
            later.itemId = newId();
            later.eventId = newId();
            if (later.externalId)
                later.externalId = newId();
            if (!later.rules.isEmpty() && later.rules.front() == before && before.count)
                later.rules.front().count = std::max<qint64>(*before.count - earlier, 1);
            later.occurrenceDate = std::nullopt;
            data.events << StoredEvent { later, {} };
            event = later;
        }
    } else {
        // A plain event, a detached occurrence, or a series changed from its first occurrence on
        // (which "this" on the first occurrence also changes, as one event).
        if (span == Span::thisEvent && isSeries(*stored) && !event.rules.isEmpty()
            && event.rules.front() == stored->event.rules.front()) {
            detach(*stored->event.start);
        } else {
            Event kept = event;
            if (!kept.detached)
                kept.occurrenceDate = std::nullopt;
            stored->event = kept;
        }
    }
    store(data);
    event = handedOut(event);
}

void EventStore::remove(const Event& event, Span span) const
{
    std::lock_guard guard(storeLock);
    Data data = load();
    StoredEvent* stored
        = event.detached ? data.detached(event.itemId, event.occurrenceDate) : data.master(event.itemId);
    if (!stored)
        refuse(QStringLiteral("That event is not in the calendar store."));
    checkWritable(data, stored->event.calendarId);

    const QString itemId = event.itemId;
    const auto removeSeries
        = [&] { data.events.removeIf([&](const StoredEvent& kept) { return kept.event.itemId == itemId; }); };
    StoredEvent* series = data.master(itemId);
    const std::optional<QDateTime> at = event.occurrenceDate;
    if (series && isSeries(*series) && at) {
        if (span == Span::futureEvents) {
            if (*at <= *series->event.start)
                removeSeries();
            else
                endBefore(data, *series, *at);
        } else {
            if (!series->exceptions.contains(*at))
                series->exceptions << *at;
            data.events.removeIf([&](const StoredEvent& kept) {
                return kept.event.itemId == itemId && kept.event.detached && kept.event.occurrenceDate == at;
            });
        }
    } else if (event.detached) {
        data.events.removeAt(stored - data.events.data());
    } else {
        removeSeries();
    }
    store(data);
}

QList<EventStore::List> EventStore::lists() const
{
    std::lock_guard guard(storeLock);
    return load().lists;
}

std::optional<EventStore::List> EventStore::defaultList() const
{
    std::lock_guard guard(storeLock);
    const Data data = load();
    const auto found = std::find_if(data.lists.begin(), data.lists.end(), [&](const List& list) { return list.id == data.defaultList; });
    return found == data.lists.end() ? std::nullopt : std::optional(*found);
}

EventStore::Reminder EventStore::newReminder() const
{
    return Reminder {};
}

std::optional<EventStore::Reminder> EventStore::reminder(const QString& itemId) const
{
    std::lock_guard guard(storeLock);
    for (const Reminder& reminder : load().reminders) {
        if (reminder.itemId == itemId)
            return reminder;
    }
    return std::nullopt;
}

QList<EventStore::Reminder> EventStore::reminders(const QString& externalId) const
{
    std::lock_guard guard(storeLock);
    QList<Reminder> found = load().reminders;
    found.removeIf([&](const Reminder& reminder) { return reminder.externalId != externalId; });
    return found;
}

void EventStore::fetchReminders(const QStringList& listIds, bool completed, Fetched answer) const
{
    [[maybe_unused]] auto pending = QtConcurrent::run([store = *this, listIds, completed, answer = std::move(answer)] {
        QList<Reminder> found;
        try {
            std::lock_guard guard(storeLock);
            found = store.load().reminders;
        } catch (const Error&) {
        }
        found.removeIf([&](const Reminder& reminder) {
            return reminder.completed != completed || !listIds.contains(reminder.listId.value_or(QString()));
        });
        answer(std::move(found));
    });
}

void EventStore::saveReminder(Reminder& reminder) const
{
    std::lock_guard guard(storeLock);
    Data data = load();
    const auto list = std::find_if(data.lists.begin(), data.lists.end(), [&](const List& one) { return one.id == reminder.listId; });
    if (list == data.lists.end())
        refuse(QStringLiteral("That list is not in the reminder store."));
    const auto stored = std::find_if(data.reminders.begin(), data.reminders.end(), [&](const Reminder& one) {
        return !reminder.itemId.isEmpty() && one.itemId == reminder.itemId;
    });
    const bool wasCompleted = stored != data.reminders.end() && stored->completed;
    if (reminder.completed && !wasCompleted)
        reminder.completionDate = QDateTime::currentDateTimeUtc();
    else if (!reminder.completed)
        reminder.completionDate.reset();
    if (stored != data.reminders.end()) {
        *stored = reminder;
    } else {
        if (reminder.itemId.isEmpty())
            reminder.itemId = newId();
        data.reminders << reminder;
    }
    store(data);
}

void EventStore::removeReminder(const Reminder& reminder) const
{
    std::lock_guard guard(storeLock);
    Data data = load();
    if (data.reminders.removeIf([&](const Reminder& one) { return one.itemId == reminder.itemId; }) == 0)
        refuse(QStringLiteral("That reminder is not in the reminder store."));
    store(data);
}

} // namespace tandrel
