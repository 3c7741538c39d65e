/*
 * Keeps calendars, events, reminder lists and reminders in one JSON file, and answers lookups from
 * a parsed copy shared by the stores of this process that name the same folder. Lookups go through
 * `current`, which parses again when the file's stamp has moved. Edits go through `change`, which
 * works on a copy, writes the whole file and publishes the copy last, so an edit that throws
 * alters neither the file nor the shared data. A repeating event is stored once, as a rule plus
 * exception dates; its occurrences are worked out per query, and one changed alone is stored
 * beside it as a detached event.
 */
#include "Platform/EventStore.h"

#include "Platform/DurableFile.h"
#include "Platform/JSONText.h"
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
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace tandrel {

const QString EventStore::fileName = QStringLiteral("calendar.json");

namespace {

// The fresh store's account and calendar keep their ids, so an unchanged store needs no file.
const QString freshSourceId = QStringLiteral("6C2B0E55-3D0A-4B8E-9E55-1C0A51D00001");
const QString freshCalendarId = QStringLiteral("6C2B0E55-3D0A-4B8E-9E55-1C0A51D00002");
// Fixed like the two above. `load` also starts from the fresh data, so a file without lists offers
// this same id on each parse.
const QString freshListId = QStringLiteral("6C2B0E55-3D0A-4B8E-9E55-1C0A51D00003");

// Uppercase and without braces, the same shape as the fixed ids above. Ids are compared as plain
// text, so the case matters.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Tells no text from empty text: a key that is absent, null or not a string gives none, while ""
// stays an empty string.
std::optional<QString> textOf(const QJsonValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Moments are held in UTC. Text that carries no offset is read in the system's zone before it is
// converted, and text that does not parse gives none instead of failing the whole load.
std::optional<QDateTime> momentOf(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QDateTime read = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    return read.isValid() ? std::optional(read.toUTC()) : std::nullopt;
}

void writeNumbers(JSONText& out, const QList<int>& values)
{
    out.openArray();
    for (const int value : values)
        out.integer(value);
    out.closeArray();
}

// A value that is not an array gives an empty list, and elements that are not numbers are passed
// over, so one bad element does not cost the others.
QList<int> numbersOf(const QJsonValue& value)
{
    QList<int> read;
    for (const QJsonValue& element : value.toArray()) {
        if (element.isDouble())
            read << element.toInt();
    }
    return read;
}

// Keys in sorted order, as QJsonObject keeps them.
void writeLocation(JSONText& out, const EventStore::StructuredLocation& location)
{
    out.openObject();
    // The key is left out when there is no point, and `locationOf` gives no point for an absent
    // key.
    if (location.point) {
        out.key("point").openArray();
        out.number(location.point->latitude);
        out.number(location.point->longitude);
        out.closeArray();
    }
    out.key("radius").number(location.radius);
    out.key("title").string(location.title);
    out.closeObject();
}

// The reverse of `writeLocation`. An absent or null value gives no location, and a "point" counts
// only with exactly two elements, latitude first.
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

// Adds the "alarms" key to an object the caller has open. Keys go out in the order they are
// written, so the caller has to place this call where "alarms" sorts among its own keys.
void writeAlarms(JSONText& out, const EventStore::CalendarItem& item)
{
    out.key("alarms").openArray();
    for (const auto& alarm : item.alarms) {
        out.openObject();
        out.key("date").moment(alarm.absoluteDate);
        if (alarm.location)
            writeLocation(out.key("location"), *alarm.location);
        out.key("offset").number(alarm.relativeOffset);
        out.key("proximity").integer(int(alarm.proximity));
        out.closeObject();
    }
    out.closeArray();
}

// Like `writeAlarms`, this writes into the caller's open object and belongs where "rules" sorts:
// before "start" in both events and reminders.
void writeRules(JSONText& out, const EventStore::CalendarItem& item)
{
    out.key("rules").openArray();
    for (const auto& rule : item.rules) {
        out.openObject();
        // Null stands for a rule without a count. `readItem` takes a count only from a number, so
        // the two cases survive a round trip.
        if (rule.count)
            out.key("count").number(double(*rule.count));
        else
            out.key("count").null();
        writeNumbers(out.key("daysOfMonth"), rule.daysOfMonth);
        writeNumbers(out.key("daysOfWeek"), rule.daysOfWeek);
        out.key("frequency").integer(int(rule.frequency));
        out.key("interval").integer(rule.interval);
        writeNumbers(out.key("monthsOfYear"), rule.monthsOfYear);
        writeNumbers(out.key("setPositions"), rule.setPositions);
        out.key("until").moment(rule.until);
        out.closeObject();
    }
    out.closeArray();
}

// Fills the part that events and reminders share. It appends to the item's lists, so the item has
// to come in empty.
void readItem(const QJsonObject& object, EventStore::CalendarItem& item)
{
    for (const QJsonValue& value : object["alarms"].toArray()) {
        const QJsonObject alarm = value.toObject();
        // The number is clamped before the cast so the enum never holds a value outside 0 to 2: a
        // stored 7 becomes 2 and a -1 becomes 0.
        item.alarms << EventStore::Alarm { momentOf(alarm["date"]), alarm["offset"].toDouble(),
            locationOf(alarm["location"]), EventStore::Proximity(std::clamp(alarm["proximity"].toInt(), 0, 2)) };
    }
    for (const QJsonValue& value : object["rules"].toArray()) {
        const QJsonObject rule = value.toObject();
        // The frequency is clamped to 0 to 3 in the same way. The interval is 1 when absent and at
        // least 1 otherwise, so a stored 0 cannot make a rule that never moves on. The values are
        // positional and must follow the field order of Rule.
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
    // A plain event, a series or a detached occurrence. A detached one carries the ids of its
    // series, so an id alone does not pick out one entry; `detached` and the occurrence date do.
    EventStore::Event event;
    // Original starts, compared as moments. A detached occurrence has its date here too, or the
    // series would still produce it beside the changed one.
    QList<QDateTime> exceptions;
};

// The whole content of the file. Once published it is shared as const; edits work on a copy that
// `change` makes.
struct EventStore::Data {
    // Access is kept in the same file as the data, so a store that starts afresh is back at 0 for
    // both halves until access is requested again.
    int eventAccess = 0;
    int reminderAccess = 0;
    QList<Source> sources;
    QList<Calendar> calendars;
    // An id, not a promise: when it names no calendar in the list, `defaultCalendar` answers none.
    std::optional<QString> defaultCalendar;
    QList<StoredEvent> events;
    QList<List> lists;
    std::optional<QString> defaultList;
    QList<Reminder> reminders;

    // The content of a store that has no file, and the base `load` lays a file's content over.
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

    // Finds the plain event or series with this id, passing over its detached occurrences. The
    // pointer leads into `events` and must not be used after something is added to or removed from
    // that list.
    StoredEvent* master(const QString& itemId)
    {
        for (auto& stored : events) {
            if (stored.event.itemId == itemId && !stored.event.detached)
                return &stored;
        }
        return nullptr;
    }

    // A detached occurrence is found by the date it had in the series, not by its present start.
    // One moved from the 10th to the 11th is still looked up under the 10th.
    StoredEvent* detached(const QString& itemId, const std::optional<QDateTime>& occurrence)
    {
        for (auto& stored : events) {
            if (stored.event.itemId == itemId && stored.event.detached && stored.event.occurrenceDate == occurrence)
                return &stored;
        }
        return nullptr;
    }

    // An absent id equals no calendar's id, so an item without a calendar gets null here, just as
    // an unknown id does.
    const Calendar* calendar(const std::optional<QString>& id) const
    {
        const auto found = std::find_if(
            calendars.begin(), calendars.end(), [&](const Calendar& calendar) { return calendar.id == id; });
        return found == calendars.end() ? nullptr : &*found;
    }
};

namespace {

// What tells one version of the file from another: a replacement is a new file, and an edit in
// place moves its change time.
struct FileStamp {
    // False for a missing file, with the other fields at zero. Two looks at a missing file
    // therefore compare equal, and the fresh data is not built again.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0; // nanoseconds
    // Also catches an edit that keeps the size and puts the old modification time back.
    qint64 changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// Follows links, so it is the linked file's own stamp that counts. A stat that fails for whatever
// reason gives the stamp of a missing file.
FileStamp stampOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // Joined into one integer so that two writes within a second can differ: 1 s and 5 ns become
    // 1,000,000,005.
    const auto nanoseconds = [](const timespec& time) { return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec; };
    return { true, status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim),
        nanoseconds(status.st_ctim) };
}

// There is one observer for the whole process, not one for each store or folder.
std::mutex observerLock;
EventStore::Observer observer;

// The observer is copied under the lock and called outside it, so it may itself call `observe`.
// The store's own locks are another matter: a parse is told with `reading` held and a save with
// `changing` held, so an observer must not read the store during the first or change it during the
// second.
void tell(EventStore::Access access)
{
    EventStore::Observer told;
    {
        std::lock_guard guard(observerLock);
        told = observer;
    }
    if (told)
        told(access);
}

} // namespace

// What the stores of one folder share. Locks are taken in the order `changing`, `reading`,
// `keeping`; taking them in another order could deadlock. `reading` stays held through a parse, so
// threads that find the file changed together wait for one result instead of parsing side by side.
struct EventStore::Model {
    // Held by a change from its read to its save, so no change is made on data another is replacing.
    std::mutex changing;
    // Guards the two below, only while they are read or replaced.
    std::mutex reading;
    // Never altered once set. A reader holds its own pointer, so a later replacement does not pull
    // the data from under it.
    std::shared_ptr<const Data> data; // none until the file is read
    // The stamp that goes with `data`; it means nothing while `data` is none.
    FileStamp stamp;
    // The data last read or saved behind a lock of its own, never held across a parse, for the
    // callers that must not wait for one; none after a read that failed.
    std::mutex keeping;
    // The same object as `data`, except during a parse: `data` is then already none, while this
    // still holds the previous content.
    std::shared_ptr<const Data> kept;

    // With `reading` held.
    void replace(std::shared_ptr<const Data> fresh)
    {
        // Null is a valid argument and clears both pointers, which is how a failed read is
        // recorded.
        data = fresh;
        std::lock_guard guard(keeping);
        kept = std::move(fresh);
    }

    // One for each folder, for the life of the process.
    static std::shared_ptr<Model> of(const QString& folder)
    {
        static std::mutex lock;
        static std::map<QString, std::shared_ptr<Model>> models;
        std::lock_guard guard(lock);
        // The path is made absolute and tidied first, so "/x/y/../z" and "/x/z" share one model
        // and with it one set of locks. Links are not resolved.
        std::shared_ptr<Model>& model = models[QDir::cleanPath(QDir(folder).absolutePath())];
        if (!model)
            model = std::make_shared<Model>();
        return model;
    }
};

namespace {

// Writes one event with its keys in sorted order, which is why the alarms come first and the rules
// stand between "organizer" and "start". A key added here needs its counterpart in `eventOf`, or
// the next save after a parse drops its value.
void writeEvent(JSONText& out, const StoredEvent& stored)
{
    const EventStore::Event& event = stored.event;
    out.openObject();
    writeAlarms(out, event);
    out.key("allDay").boolean(event.allDay);
    out.key("attendees").openArray();
    for (const auto& attendee : event.attendees) {
        out.openObject();
        out.key("name").string(attendee.name);
        out.key("status").integer(attendee.status);
        out.key("url").string(attendee.url);
        out.closeObject();
    }
    out.closeArray();
    out.key("availability").integer(event.availability);
    out.key("calendar").string(event.calendarId);
    out.key("detached").boolean(event.detached);
    out.key("end").moment(event.end);
    out.key("eventId").string(event.eventId);
    out.key("exceptions").openArray();
    for (const QDateTime& date : stored.exceptions)
        out.moment(date);
    out.closeArray();
    out.key("externalId").string(event.externalId);
    out.key("id").string(event.itemId);
    out.key("location").string(event.location);
    out.key("notes").string(event.notes);
    out.key("occurrenceDate").moment(event.occurrenceDate);
    out.key("organizer").string(event.organizer);
    writeRules(out, event);
    out.key("start").moment(event.start);
    if (event.structuredLocation)
        writeLocation(out.key("structuredLocation"), *event.structuredLocation);
    else
        out.key("structuredLocation").null();
    out.key("timeZone").string(event.timeZone);
    out.key("title").string(event.title);
    out.key("url").string(event.url);
    out.closeObject();
}

// Reads leniently: an absent or mistyped value becomes none, false, zero or empty text, and no
// event is refused.
StoredEvent eventOf(const QJsonObject& object)
{
    StoredEvent stored;
    EventStore::Event& event = stored.event;
    readItem(object, event);
    event.itemId = object["id"].toString();
    // Falls back on the id read on the line before, so the two lines must keep this order.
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
        // A date that does not parse is dropped, which leaves the rule free to produce that
        // occurrence again.
        if (const auto date = momentOf(value))
            stored.exceptions << *date;
    }
    return stored;
}

// The moments an event covers: an all-day event its whole days, from the first day's midnight to
// the midnight after its last day, in its zone.
std::pair<QDateTime, QDateTime> covered(const EventStore::Event& event)
{
    // Dereferenced without a check: callers must have made sure there is a start, as `overlaps`
    // does.
    const QDateTime start = *event.start;
    // An event with no end, or one that ends before it starts, is treated as an instant at its
    // start.
    const QDateTime end = event.end && *event.end > start ? *event.end : start;
    if (!event.allDay)
        return { start, end };
    const QTimeZone zone = EventStore::zone(event);
    const QDate first = start.toTimeZone(zone).date();
    // The day the end falls on counts as covered. With start and end both at midnight on 3 March,
    // the range runs from there to midnight on 4 March, one whole day.
    const QDate last = end.toTimeZone(zone).date();
    return { WallTime::resolve(first, QTime(0, 0), zone).value_or(start),
        WallTime::resolve(last.addDays(1), QTime(0, 0), zone).value_or(end) };
}

// The window includes its start but not its end. For a window from 11:00 to 12:00, an event from
// 10:00 to 11:00 is outside, an instant event at 11:00 is inside and one at 12:00 is outside.
bool overlaps(const EventStore::Event& event, const QDateTime& start, const QDateTime& end)
{
    if (!event.start)
        return false;
    const auto [from, to] = covered(event);
    // An instant event inside the window counts.
    return from < end && (to > start || (from == to && from >= start));
}

// A start is required because occurrences are counted from it. Code that passes this test may
// dereference the start and take the first rule.
bool isSeries(const StoredEvent& stored)
{
    return !stored.event.detached && !stored.event.rules.isEmpty() && stored.event.start;
}

// The series' occurrence starts before `stop`, its removed and detached ones left out.
QList<QDateTime> occurrences(const StoredEvent& series, const QDateTime& stop)
{
    // The first rule alone decides the starts. It knows nothing of the exceptions, so a removed
    // occurrence still uses up a count: a count of 5 with one exception leaves 4.
    QList<QDateTime> starts
        = Recurrence::starts(series.event.rules.front(), *series.event.start, EventStore::zone(series.event), stop);
    starts.removeIf([&](const QDateTime& start) { return series.exceptions.contains(start); });
    return starts;
}

// Makes one occurrence from its series: same ids, texts and rules, with the times moved to
// `start`. The series must have a start. An occurrence gets an end even when the series has none.
EventStore::Event occurrence(const EventStore::Event& series, const QDateTime& start)
{
    EventStore::Event copy = series;
    const qint64 length = series.end ? series.start->msecsTo(*series.end) : 0;
    if (series.allDay) {
        // Whole days: the same number of days after the new start, at its midnight.
        const QTimeZone zone = EventStore::zone(series);
        // Counted in calendar days, because a day on which the clocks change is not 24 hours long
        // and a length in milliseconds would miss midnight. From 3 to 5 March is 2 days, so an
        // occurrence on 10 March ends at midnight on 12 March.
        const qint64 days
            = series.start->toTimeZone(zone).date().daysTo(series.end.value_or(*series.start).toTimeZone(zone).date());
        copy.end = WallTime::resolve(start.toTimeZone(zone).date().addDays(days), QTime(0, 0), zone).value_or(start);
    } else {
        // A timed event keeps its elapsed length, or zero without an end.
        copy.end = start.addMSecs(length);
    }
    copy.start = start;
    copy.occurrenceDate = start;
    return copy;
}

// What a lookup hands out: a plain event or a series names its own start as its occurrence.
EventStore::Event handedOut(const EventStore::Event& event)
{
    // A detached occurrence keeps its original date, since `save` and `remove` find it by that.
    // For the others the date is filled in on the copy alone; `save` clears it again before
    // storing.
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
    // Exceptions count as well, in step with `occurrences`. With a count of 10 and `at` on the
    // fourth start, the series keeps a count of 3.
    if (rule.count)
        rule.count = Recurrence::starts(rule, *series.event.start, EventStore::zone(series.event), at).size();
    else
        rule.until = at.addSecs(-1);
    series.exceptions.removeIf([&](const QDateTime& date) { return date >= at; });
    // Copied because `removeIf` shifts the elements while its test runs, and `series` is one of
    // them. For the same reason the caller must not use its reference to the series after this
    // call.
    const QString itemId = series.event.itemId;
    data.events.removeIf([&](const StoredEvent& stored) {
        return stored.event.itemId == itemId && stored.event.detached && stored.event.occurrenceDate >= at;
    });
}

[[noreturn]] void refuse(const QString& message)
{
    // Thrown inside an edit, this ends `change` before anything is written.
    throw EventStore::Error(message);
}

// Needs an existing calendar that allows changes. An event with no calendar is refused with the
// first message.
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

void writeComponents(JSONText& out, const std::optional<EventStore::DateComponents>& parts)
{
    if (!parts) {
        out.null();
        return;
    }
    out.openObject();
    // A part that is not set is left out instead of written as 0, so a due date without a time
    // stays different from one at midnight.
    const auto number = [&](const char* key, const std::optional<int>& value) {
        if (value)
            out.key(key).integer(*value);
    };
    number("day", parts->day);
    number("hour", parts->hour);
    number("minute", parts->minute);
    number("month", parts->month);
    number("second", parts->second);
    if (parts->timeZone)
        out.key("timeZone").string(*parts->timeZone);
    number("year", parts->year);
    out.closeObject();
}

// The reverse of `writeComponents`. An empty object gives components with no part set, which is
// not the same as having no components.
std::optional<EventStore::DateComponents> componentsOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto number = [&](const char* key) { return object[key].isDouble() ? std::optional(object[key].toInt()) : std::nullopt; };
    // Positional, from year down to time zone, unlike the sorted order in the file.
    return EventStore::DateComponents { number("year"), number("month"), number("day"), number("hour"), number("minute"),
        number("second"), textOf(object["timeZone"]) };
}

// Keys in sorted order, as for events; `reminderOf` reads the same keys back.
void writeReminder(JSONText& out, const EventStore::Reminder& reminder)
{
    out.openObject();
    writeAlarms(out, reminder);
    out.key("completed").boolean(reminder.completed);
    out.key("completionDate").moment(reminder.completionDate);
    writeComponents(out.key("due"), reminder.due);
    out.key("externalId").string(reminder.externalId);
    out.key("id").string(reminder.itemId);
    out.key("list").string(reminder.listId);
    out.key("notes").string(reminder.notes);
    out.key("priority").integer(reminder.priority);
    writeRules(out, reminder);
    writeComponents(out.key("start"), reminder.start);
    out.key("title").string(reminder.title);
    out.key("url").string(reminder.url);
    out.closeObject();
}

EventStore::Reminder reminderOf(const QJsonObject& object)
{
    EventStore::Reminder reminder;
    readItem(object, reminder);
    // An absent id reads as empty text, which `saveReminder` never matches against a stored
    // reminder.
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

// The model is looked up from `m_folder` because `folder` has been moved from by then. This needs
// `m_folder` to be declared before `m_model`, as members are initialised in declaration order.
EventStore::EventStore(QString folder)
    : m_folder(std::move(folder))
    , m_model(Model::of(m_folder))
{
}

// Replaces the previous observer; an empty function ends the observing.
void EventStore::observe(Observer told)
{
    std::lock_guard guard(observerLock);
    observer = std::move(told);
}

std::shared_ptr<const EventStore::Data> EventStore::current(WhenUnreadable whenUnreadable) const
{
    // Told on each call, including those answered from memory. Parses are told separately below.
    tell(Access::read);
    // Taken before the read, so a file replaced meanwhile is read again next time.
    const FileStamp stamp = stampOf(path());
    std::lock_guard guard(m_model->reading);
    // The check for data comes first because a new model's stamp equals that of a missing file, so
    // the stamps alone would look up to date. A thread whose stamp is older than another's save
    // costs one more parse and nothing else.
    if (!m_model->data || m_model->stamp != stamp) {
        tell(Access::parse);
        // Cleared before the attempt. If loading throws, `data` is none and the next call tries
        // again, whatever the stamp says.
        m_model->data.reset();
        try {
            m_model->replace(std::make_shared<const Data>(load(whenUnreadable)));
        } catch (...) {
            // Nothing is known of a file that can't be read; until then what was known stays.
            m_model->replace(nullptr);
            throw;
        }
        // Reached only after a successful load, so the stamp never vouches for data that was not
        // read.
        m_model->stamp = stamp;
    }
    return m_model->data;
}

// The path for each edit in this code. The edit gets a private copy and may throw to call the
// change off.
void EventStore::change(const std::function<void(Data& data)>& edit) const
{
    std::lock_guard guard(m_model->changing);
    // `current` takes `reading` and releases it, so this function must not hold that lock yet. The
    // copy is cheap: Qt's lists share their elements until one side writes to them, and the
    // published data stays as it was.
    Data data = *current();
    edit(data);
    tell(Access::save);
    // Before the publishing below: when writing throws, the shared data is still the old one.
    store(data);
    // Taken after the write, so the next lookup recognises this save and does not parse it.
    const FileStamp stamp = stampOf(path());
    auto saved = std::make_shared<const Data>(std::move(data));
    std::lock_guard reading(m_model->reading);
    m_model->replace(std::move(saved));
    m_model->stamp = stamp;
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

// A missing file is no error and gives the fresh store. For one that can't be read, `report`
// throws and leaves the file where it is; otherwise the file is moved aside and an Error tells the
// person where.
EventStore::Data EventStore::load(WhenUnreadable whenUnreadable) const
{
    QFile file(path());
    if (!file.exists())
        return Data::fresh();
    // Empty as long as nothing is wrong; the three failures below each put their reason here and
    // share one way out.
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
    // Without an "access" object both read as 0, the value of a store that was never granted
    // access.
    data.eventAccess = root["access"].toObject()["events"].toInt();
    data.reminderAccess = root["access"].toObject()["reminders"].toInt();
    // The presence of "calendars" decides for the sources and the default calendar too. The fresh
    // entries are cleared first, or they would appear beside the stored ones; an empty array
    // therefore means no calendars at all.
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
            // A colour needs exactly three numbers; anything else leaves the calendar without one.
            if (color.size() == 3)
                calendar.color = Color { color[0].toDouble(), color[1].toDouble(), color[2].toDouble() };
            data.calendars << calendar;
        }
        data.defaultCalendar = textOf(root["defaultCalendar"]);
    }
    // Nothing to clear here, since the fresh data holds no events; the same goes for the reminders
    // below.
    for (const QJsonValue& value : root["events"].toArray())
        data.events << eventOf(value.toObject());
    // As with the calendars: once the key is there, the file alone decides the lists and the
    // default one, which may then be none.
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

// Writes the whole store as one text, keys sorted at each level. `change` calls it with `changing`
// held, so two saves from this process cannot overlap.
void EventStore::store(const Data& data) const
{
    JSONText out;
    out.openObject();
    out.key("access").openObject();
    out.key("events").integer(data.eventAccess);
    out.key("reminders").integer(data.reminderAccess);
    out.closeObject();
    out.key("calendars").openArray();
    for (const Calendar& calendar : data.calendars) {
        out.openObject();
        out.key("allowsChanges").boolean(calendar.allowsChanges);
        if (calendar.color) {
            out.key("color").openArray();
            out.number(calendar.color->red);
            out.number(calendar.color->green);
            out.number(calendar.color->blue);
            out.closeArray();
        }
        out.key("id").string(calendar.id);
        out.key("source").string(calendar.sourceId);
        out.key("supportsAvailability").boolean(calendar.supportsAvailability);
        out.key("title").string(calendar.title);
        out.closeObject();
    }
    out.closeArray();
    out.key("defaultCalendar").string(data.defaultCalendar);
    out.key("defaultList").string(data.defaultList);
    out.key("events").openArray();
    for (const StoredEvent& stored : data.events)
        writeEvent(out, stored);
    out.closeArray();
    out.key("lists").openArray();
    for (const List& list : data.lists) {
        out.openObject();
        out.key("id").string(list.id);
        out.key("title").string(list.title);
        out.closeObject();
    }
    out.closeArray();
    out.key("reminders").openArray();
    for (const Reminder& reminder : data.reminders)
        writeReminder(out, reminder);
    out.closeArray();
    out.key("sources").openArray();
    for (const Source& source : data.sources) {
        out.openObject();
        out.key("id").string(source.id);
        out.key("title").string(source.title);
        out.key("type").integer(source.type);
        out.closeObject();
    }
    out.closeArray();
    out.closeObject();

    try {
        // Made first because `replace` needs the folder to exist, and a fresh store may never have
        // had one.
        DurableFile::makeFolder(m_folder);
        DurableFile::replace(path(), out.text);
    } catch (const DurableFile::Error& error) {
        // Turned into the store's own Error, so callers have one type to catch.
        refuse(QStringLiteral("The calendar store could not be saved: ") + error.reason());
    }
}

// Reads with `report`, so merely asking for the status never moves a damaged file aside.
int EventStore::authorizationStatus(Entity entity) const
{
    try {
        const auto data = current(WhenUnreadable::report);
        return entity == Entity::events ? data->eventAccess : data->reminderAccess;
    } catch (const Unreadable&) {
        // The job goes on to the store, which says it could not be read: "turned off" would send the
        // person looking in the wrong place.
        return fullAccess;
    } catch (const Error&) {
        return 0;
    }
}

// For callers that must not wait: it neither looks at the file nor takes `reading`. The answer may
// lag behind the file, and is none before the first read and after a failed one.
std::optional<int> EventStore::knownAuthorizationStatus(Entity entity) const
{
    std::shared_ptr<const Data> kept;
    {
        std::lock_guard guard(m_model->keeping);
        kept = m_model->kept;
    }
    if (!kept)
        return std::nullopt;
    return entity == Entity::events ? kept->eventAccess : kept->reminderAccess;
}

// Runs on a pool thread, and `answer` is called there, once. The store is captured by value so the
// job does not depend on this object staying alive; dropping the future neither waits for the job
// nor cancels it.
void EventStore::requestFullAccess(Entity entity, AccessAnswer answer) const
{
    [[maybe_unused]] auto pending = QtConcurrent::run([store = *this, entity, answer = std::move(answer)] {
        try {
            const auto grant = [entity](Data& data) {
                (entity == Entity::events ? data.eventAccess : data.reminderAccess) = fullAccess;
            };
            try {
                // With a damaged file this first attempt moves it aside and throws. The path is
                // then free, so the second attempt finds no file, starts from the fresh data and
                // saves that with access granted. If a file is still there, a retry would meet the
                // same trouble, and the error goes to `answer`.
                store.change(grant);
            } catch (const Error&) {
                // Set aside: access starts a new store.
                if (QFile::exists(store.path()))
                    throw;
                store.change(grant);
            }
        } catch (const Error& error) {
            answer(false, QString::fromStdString(error.what()));
            return;
        }
        answer(true, std::nullopt);
    });
}

QList<EventStore::Source> EventStore::sources() const
{
    return current()->sources;
}

QList<EventStore::Calendar> EventStore::calendars() const
{
    return current()->calendars;
}

std::optional<EventStore::Calendar> EventStore::calendar(const QString& id) const
{
    // Held in a variable because `found` points into it; a temporary would be gone before the copy
    // is made.
    const auto data = current();
    const Calendar* found = data->calendar(id);
    return found ? std::optional(*found) : std::nullopt;
}

std::optional<EventStore::Calendar> EventStore::defaultCalendar() const
{
    const auto data = current();
    const Calendar* found = data->calendar(data->defaultCalendar);
    return found ? std::optional(*found) : std::nullopt;
}

void EventStore::saveCalendar(Calendar& calendar) const
{
    // Chosen before the change and written to the caller's object. If saving throws, the caller
    // still has the id, and a second try adds the calendar under it.
    if (calendar.id.isEmpty())
        calendar.id = newId();
    change([&](Data& data) {
        const auto existing = std::find_if(
            data.calendars.begin(), data.calendars.end(), [&](const Calendar& kept) { return kept.id == calendar.id; });
        // An id the store does not know is not refused: the calendar is added under it.
        if (existing != data.calendars.end())
            *existing = calendar;
        else
            data.calendars << calendar;
    });
}

// A time zone that is absent or unknown to the system falls back on the system's zone, so the days
// of such an event depend on where the process runs.
QTimeZone EventStore::zone(const Event& event)
{
    if (event.timeZone) {
        const QTimeZone named(event.timeZone->toUtf8());
        if (named.isValid())
            return named;
    }
    return QTimeZone::systemTimeZone();
}

// Has no ids and is not in the store until `save` is called with it.
EventStore::Event EventStore::newEvent() const
{
    Event event;
    event.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return event;
}

std::optional<EventStore::Event> EventStore::item(const QString& itemId) const
{
    const auto data = current();
    // Two passes, because a detached occurrence shares the id and may stand earlier in the list:
    // the series or plain event wins, and a detached one is given when there is no other.
    for (const StoredEvent& stored : data->events) {
        if (stored.event.itemId == itemId && !stored.event.detached)
            return handedOut(stored.event);
    }
    for (const StoredEvent& stored : data->events) {
        if (stored.event.itemId == itemId)
            return handedOut(stored.event);
    }
    return std::nullopt;
}

std::optional<EventStore::Event> EventStore::event(const QString& eventId) const
{
    const auto data = current();
    std::optional<Event> found;
    for (const StoredEvent& stored : data->events) {
        // The same preference in one pass: the first match is taken, and a detached one gives way
        // to the first that is not.
        if (stored.event.eventId == eventId && (!found || (found->detached && !stored.event.detached)))
            found = handedOut(stored.event);
    }
    return found;
}

// May give several: a detached occurrence keeps the external id of its series, so both are found.
QList<EventStore::Event> EventStore::items(const QString& externalId) const
{
    const auto data = current();
    QList<Event> found;
    for (const StoredEvent& stored : data->events) {
        if (stored.event.externalId == externalId)
            found << handedOut(stored.event);
    }
    return found;
}

// The result follows the order of storage, not of time. No `calendarIds` means all calendars,
// while an empty list means none.
QList<EventStore::Event> EventStore::events(
    const QDateTime& start, const QDateTime& end, const std::optional<QStringList>& calendarIds) const
{
    const auto data = current();
    QList<Event> found;
    for (const StoredEvent& stored : data->events) {
        const Event& event = stored.event;
        if (calendarIds && !calendarIds->contains(event.calendarId.value_or(QString())))
            continue;
        // Detached occurrences pass through here as events of their own. Their series leaves out
        // their dates, so none is given twice.
        if (!isSeries(stored)) {
            if (overlaps(event, start, end))
                found << handedOut(event);
            continue;
        }
        // Starts are produced from the beginning of the series, not of the window, since an
        // earlier occurrence may last into it. `overlaps` then drops those that end too soon.
        for (const QDateTime& at : occurrences(stored, end)) {
            Event one = occurrence(event, at);
            if (overlaps(one, start, end))
                found << std::move(one);
        }
    }
    return found;
}

// Adds or changes an event and writes the outcome back to the caller's: new ids, or the detached
// or split-off event it has become. Saving that same object again then finds the right entry.
void EventStore::save(Event& event, Span span) const
{
    change([&](Data& data) {
        checkWritable(data, event.calendarId);
        StoredEvent* stored
            = event.detached ? data.detached(event.itemId, event.occurrenceDate) : data.master(event.itemId);
        // Both calendars must allow changes: the one the event goes to, checked above, and the one
        // it is in now. Otherwise an event could be moved out of a read-only calendar.
        if (stored)
            checkWritable(data, stored->event.calendarId);

        // The occurrence alone, changed on its own under the series' ids.
        const auto detach = [&](const QDateTime& at) {
            Event alone = event;
            // Without rules it cannot be taken for a series.
            alone.rules.clear();
            alone.detached = true;
            alone.occurrenceDate = at;
            // Has to come before the append below, which may move the list's elements and leave
            // `stored` pointing nowhere. When the occurrence of 10 March is moved to the 11th, the
            // 10th goes in here and stays the occurrence date of the new entry.
            stored->exceptions << at;
            data.events << StoredEvent { alone, {} };
            event = alone;
        };

        if (!stored) {
            // An event that brings an id the store does not know keeps its ids.
            if (event.itemId.isEmpty()) {
                event.itemId = newId();
                event.eventId = newId();
            }
            event.occurrenceDate = std::nullopt;
            data.events << StoredEvent { event, {} };
        } else if (isSeries(*stored) && event.occurrenceDate && *event.occurrenceDate != *stored->event.start) {
            // Copied, since `event` is overwritten before this branch is done.
            const QDateTime at = *event.occurrenceDate;
            if (span == Span::thisEvent) {
                detach(at);
            } else {
                // The part from this occurrence on becomes a series of its own; a count goes on counting.
                const Rule before = stored->event.rules.front();
                // Counted before the series is cut, as the cut changes its rule and may move the
                // element `stored` points to.
                const qint64 earlier
                    = Recurrence::starts(before, *stored->event.start, EventStore::zone(stored->event), at).size();
                endBefore(data, *data.master(event.itemId), at);
                Event later = event;
                later.itemId = newId();
                later.eventId = newId();
                // A new one only where there was one, so `items` does not mix the two series.
                if (later.externalId)
                    later.externalId = newId();
                // Only an unchanged rule has its count divided; a rule the caller edited keeps its
                // own. With a count of 10, cut at the fourth occurrence, `earlier` is 3: the old
                // series keeps 3 and the new one gets 7.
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
                // Only while the rule is unchanged. A rule that was edited or dropped says
                // something about the whole series, so the series itself is then replaced below.
                detach(*stored->event.start);
            } else {
                Event kept = event;
                if (!kept.detached)
                    kept.occurrenceDate = std::nullopt;
                // The event alone is replaced. The exceptions stay, so dates removed earlier do
                // not come back.
                stored->event = kept;
            }
        }
    });
    event = handedOut(event);
}

// Removes a plain event, one occurrence, or a series from an occurrence on. An event that is not
// stored is refused, not ignored.
void EventStore::remove(const Event& event, Span span) const
{
    change([&](Data& data) {
        StoredEvent* stored
            = event.detached ? data.detached(event.itemId, event.occurrenceDate) : data.master(event.itemId);
        if (!stored)
            refuse(QStringLiteral("That event is not in the calendar store."));
        checkWritable(data, stored->event.calendarId);

        const QString itemId = event.itemId;
        const auto removeSeries
            = [&] { data.events.removeIf([&](const StoredEvent& kept) { return kept.event.itemId == itemId; }); };
        // The same entry as `stored`, or the series a detached occurrence came from. A detached
        // one is thus handled through its series while that exists, with its original date as
        // `at`.
        StoredEvent* series = data.master(itemId);
        const std::optional<QDateTime> at = event.occurrenceDate;
        if (series && isSeries(*series) && at) {
            if (span == Span::futureEvents) {
                // At or before the first start nothing would be left of the series, so it goes
                // whole, with its detached occurrences. For a daily series from 1 March and `at`
                // on the 4th, the 1st to the 3rd stay.
                if (*at <= *series->event.start)
                    removeSeries();
                else
                    endBefore(data, *series, *at);
            } else {
                // A detached occurrence already has its date here, and the test keeps it from
                // being listed twice.
                if (!series->exceptions.contains(*at))
                    series->exceptions << *at;
                data.events.removeIf([&](const StoredEvent& kept) {
                    return kept.event.itemId == itemId && kept.event.detached && kept.event.occurrenceDate == at;
                });
            }
        } else if (event.detached) {
            // The series is gone, so this one entry is all there is. The difference of the
            // pointers is its index, which holds because the list has not changed since the
            // lookup.
            data.events.removeAt(stored - data.events.data());
        } else {
            // A plain event, or a series given without an occurrence date, which removes it
            // whatever the span.
            removeSeries();
        }
    });
}

QList<EventStore::List> EventStore::lists() const
{
    return current()->lists;
}

// None when no default is set or when its id names no list in the store.
std::optional<EventStore::List> EventStore::defaultList() const
{
    const auto data = current();
    const auto found = std::find_if(
        data->lists.begin(), data->lists.end(), [&](const List& list) { return list.id == data->defaultList; });
    return found == data->lists.end() ? std::nullopt : std::optional(*found);
}

// Has neither id nor list. A list must be set before `saveReminder` accepts it.
EventStore::Reminder EventStore::newReminder() const
{
    return Reminder {};
}

std::optional<EventStore::Reminder> EventStore::reminder(const QString& itemId) const
{
    const auto data = current();
    for (const Reminder& reminder : data->reminders) {
        if (reminder.itemId == itemId)
            return reminder;
    }
    return std::nullopt;
}

QList<EventStore::Reminder> EventStore::reminders(const QString& externalId) const
{
    const auto data = current();
    QList<Reminder> found;
    for (const Reminder& reminder : data->reminders) {
        if (reminder.externalId == externalId)
            found << reminder;
    }
    return found;
}

// Answers from a pool thread, as `requestFullAccess` does. A store that can't be read gives an
// empty result, so the caller cannot tell that from having no matches.
void EventStore::fetchReminders(const QStringList& listIds, bool completed, Fetched answer) const
{
    [[maybe_unused]] auto pending = QtConcurrent::run([store = *this, listIds, completed, answer = std::move(answer)] {
        QList<Reminder> found;
        try {
            const auto data = store.current();
            for (const Reminder& reminder : data->reminders) {
                // A reminder without a list is compared as empty text, so it matches only when
                // `listIds` contains an empty id.
                if (reminder.completed == completed && listIds.contains(reminder.listId.value_or(QString())))
                    found << reminder;
            }
        } catch (const Error&) {
            // An unreadable store holds no reminders to give.
        }
        answer(std::move(found));
    });
}

void EventStore::saveReminder(Reminder& reminder) const
{
    change([&](Data& data) {
        // The list must exist, for a changed reminder as well as a new one; a reminder without a
        // list is refused here.
        const auto list = std::find_if(
            data.lists.begin(), data.lists.end(), [&](const List& one) { return one.id == reminder.listId; });
        if (list == data.lists.end())
            refuse(QStringLiteral("That list is not in the reminder store."));
        const auto stored = std::find_if(data.reminders.begin(), data.reminders.end(), [&](const Reminder& one) {
            return !reminder.itemId.isEmpty() && one.itemId == reminder.itemId;
        });
        // Read before the stored reminder is overwritten below. Only the step from open to
        // completed sets the date to now, replacing one the caller gave; a reminder that was
        // completed already keeps the date it comes with, and an open one loses its date.
        const bool wasCompleted = stored != data.reminders.end() && stored->completed;
        if (reminder.completed && !wasCompleted)
            reminder.completionDate = QDateTime::currentDateTimeUtc();
        else if (!reminder.completed)
            reminder.completionDate.reset();
        if (stored != data.reminders.end()) {
            *stored = reminder;
        } else {
            // The id reaches the caller's reminder, so saving it again changes this entry instead
            // of adding a second. An id that is set but unknown is kept.
            if (reminder.itemId.isEmpty())
                reminder.itemId = newId();
            data.reminders << reminder;
        }
    });
}

void EventStore::removeReminder(const Reminder& reminder) const
{
    change([&](Data& data) {
        // The id alone decides; the other fields may be out of date. Removing nothing is refused,
        // so the file is not rewritten without a change.
        if (data.reminders.removeIf([&](const Reminder& one) { return one.itemId == reminder.itemId; }) == 0)
            refuse(QStringLiteral("That reminder is not in the reminder store."));
    });
}

} // namespace tandrel
