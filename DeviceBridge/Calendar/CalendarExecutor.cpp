/*
 * Carries out calendar jobs against an EventStore: lists calendars and events, creates, changes
 * and deletes events, and makes calendars. A job enters through run, which copies the store handle
 * and the job to a worker thread, where perform picks the method for the job's kind. Those methods
 * read the arguments, find the event or calendar, check that it may be changed, and only then save
 * or remove. Creating and updating share applyFields, which works on a local event, so a refused
 * argument leaves the store as it was. Refusals raised here are ExecutorErrors, and results are
 * JSON objects built by the helpers at the top.
 */
#include "DeviceBridge/Calendar/CalendarExecutor.h"

#include "DeviceBridge/Async/OneShot.h"
#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Calendar/AgentControlText.h"
#include "DeviceBridge/Calendar/AlertSpec.h"
#include "DeviceBridge/Calendar/Availability.h"
#include "DeviceBridge/Calendar/CalendarCapabilities.h"
#include "DeviceBridge/Calendar/CalendarSpan.h"
#include "DeviceBridge/Calendar/DateWords.h"
#include "DeviceBridge/Calendar/EventKitFields.h"
#include "DeviceBridge/Calendar/EventTimes.h"
#include "DeviceBridge/Calendar/Route.h"
#include "DeviceBridge/Calendar/UnsupportedFields.h"
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Wording/ActionText.h"
#include "Platform/WallTime.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tandrel {

namespace {

constexpr qsizetype maxNotes = 2000;
constexpr qsizetype maxAttendees = 100;
constexpr qint64 defaultLimit = 200;
// A larger "limit" is cut to this rather than refused.
constexpr qint64 maxLimit = 500;
constexpr qint64 occurrenceSlack = 60; // seconds either side of an "occurrence"

// Shared by update and remove, so both refuse in the same words.
const QString readOnlyEvent
    = QStringLiteral("That event's calendar can't be changed (it is read-only or a subscription).");

QString curly(const QString& text)
{
    return QStringLiteral("“") + text + QStringLiteral("”");
}

JSONValue orNull(const std::optional<QString>& text)
{
    return text ? JSONValue(*text) : JSONValue(jsonNull);
}

// The day of a date in the event's zone.
QString dayText(const std::optional<QDateTime>& date, const EventStore::Event& event)
{
    if (!date)
        return QString();
    const QDate day = date->toTimeZone(EventStore::zone(event)).date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

// An all-day event gives a bare day such as 2026-11-20, and a timed one gives a full date and
// time. The day is taken in the event's own zone: midnight in Chicago on that day is 06:00 UTC,
// while midnight in Tokyo is 15:00 UTC on the day before.
JSONValue eventDate(const std::optional<QDateTime>& date, const EventStore::Event& event)
{
    if (!date)
        return jsonNull;
    return event.allDay ? JSONValue(dayText(date, event)) : Args::iso(date);
}

// The store's status number is an index into the words. Zero, a negative number or one above 7
// reads as "unknown", so an unfamiliar status can't index past the table.
const char* statusWord(int status)
{
    static const char* const words[] { "unknown", "pending", "accepted", "declined", "tentative", "delegated",
        "completed", "in_process" };
    return status >= 1 && status <= 7 ? words[status] : words[0];
}

// Only a mailto link yields an address; another kind of link, or none, gives null. The prefix is
// matched in any letter case, but its seven characters are cut from the original text, so the
// address keeps its own case.
JSONValue attendeeEmail(const std::optional<QString>& url)
{
    if (!url || !url->toLower().startsWith(u"mailto:"))
        return jsonNull;
    return url->mid(7);
}

// The order must match the Availability enum, because applyFields stores that enum's integer value
// in the event and this table turns it back into a word: tentative is stored as 2 and read as
// words[2].
const char* availabilityWord(int value)
{
    static const char* const words[] { "busy", "free", "tentative", "unavailable" };
    return value >= 0 && value <= 3 ? words[value] : "not_supported";
}

EventStore::Span spanOf(CalendarSpan span)
{
    return span == CalendarSpan::future ? EventStore::Span::futureEvents : EventStore::Span::thisEvent;
}

// Keeps an absent key apart from an explicit null: the first gives no value, the second a value
// that is null. The typed readers of Args are bypassed so that the parsers see the raw JSON and
// can refuse a value of the wrong type.
std::optional<JSONValue> argument(const Args& args, const QString& key)
{
    const auto found = args.raw().find(key);
    return found == args.raw().end() ? std::nullopt : std::optional(found->second);
}

CalendarSpan spanArgument(const Args& args)
{
    return parseCalendarSpan(argument(args, QStringLiteral("span")));
}

// An "occurrence" that is given must read: one that does not would otherwise name the whole series.
std::optional<QDateTime> occurrenceOf(const Args& args)
{
    const auto value = argument(args, QStringLiteral("occurrence"));
    if (!value || value->isNull())
        return std::nullopt;
    // A value that isn't a text, such as a number, goes the same way as a text that can't be
    // parsed, and is refused below.
    const auto date = value->string() ? Args::parseDate(*value->string()) : std::nullopt;
    if (!date)
        throw ExecutorError(QStringLiteral("\"occurrence\" must be a date and time like 2026-11-20T18:45:00-06:00."),
            ErrorCode::invalidInput);
    return date;
}

// The pointer leads into the caller's list, so it holds only while that list lives unchanged. It
// is null when no source has the calendar's source id.
const EventStore::Source* sourceOf(const EventStore::Calendar& calendar, const QList<EventStore::Source>& sources)
{
    const auto found = std::find_if(sources.begin(), sources.end(),
        [&](const EventStore::Source& source) { return source.id == calendar.sourceId; });
    return found == sources.end() ? nullptr : &*found;
}

// A calendar counts as a place to write only if it allows changes, its source is known, and the
// source's type is 0 (local) or 1 to 3 (synced). Everything else is read-only. createCalendar
// filters accounts by the same range, so the two must change together.
WriteTarget::Kind kindIn(const EventStore::Calendar& calendar, const QList<EventStore::Source>& sources)
{
    const EventStore::Source* source = sourceOf(calendar, sources);
    if (!calendar.allowsChanges || !source)
        return WriteTarget::Kind::readOnly;
    if (source->type == 0)
        return WriteTarget::Kind::local;
    return source->type >= 1 && source->type <= 3 ? WriteTarget::Kind::synced : WriteTarget::Kind::readOnly;
}

// "writable" repeats the calendar's own flag, while "kind" also weighs its source. A calendar that
// allows changes but whose source isn't in the list is therefore writable with a read-only kind
// and an empty source name.
JSONObject shortRecord(const EventStore::Calendar& calendar, bool isDefault, const QList<EventStore::Source>& sources)
{
    const EventStore::Source* source = sourceOf(calendar, sources);
    return {
        { QStringLiteral("id"), calendar.id },
        { QStringLiteral("name"), calendar.title },
        { QStringLiteral("writable"), calendar.allowsChanges },
        { QStringLiteral("source"), source ? source->title : QString() },
        { QStringLiteral("isDefault"), isDefault },
        { QStringLiteral("kind"), toWire(kindIn(calendar, sources)) },
    };
}

// The caller passes the calendars in, so that a long listing reads them from the store once
// instead of once per event.
JSONValue record(const EventStore::Event& event, const QList<EventStore::Calendar>& calendars)
{
    const auto calendar
        = std::find_if(calendars.begin(), calendars.end(), [&](const auto& one) { return one.id == event.calendarId; });
    // Attendees past the hundredth are dropped without a mark in the record.
    JSONArray attendees;
    for (const auto& attendee : event.attendees.first(std::min(event.attendees.size(), maxAttendees))) {
        attendees.push_back(JSONObject { { QStringLiteral("name"), orNull(attendee.name) },
            { QStringLiteral("email"), attendeeEmail(attendee.url) },
            { QStringLiteral("status"), statusWord(attendee.status) } });
    }
    // Most missing values are written as null so that their keys stay present, but a missing title
    // or calendar becomes an empty text. "uid" and "externalId" carry the same value. "occurrence"
    // falls back to the start when the event has no occurrence date.
    JSONObject fields {
        { QStringLiteral("id"), event.itemId },
        { QStringLiteral("uid"), orNull(event.externalId) },
        { QStringLiteral("externalId"), orNull(event.externalId) },
        { QStringLiteral("title"), event.title.value_or(QString()) },
        { QStringLiteral("calendar"), calendar == calendars.end() ? QString() : calendar->title },
        { QStringLiteral("start"), eventDate(event.start, event) },
        { QStringLiteral("end"), eventDate(event.end, event) },
        { QStringLiteral("all_day"), event.allDay },
        { QStringLiteral("time_zone"), orNull(event.timeZone) },
        { QStringLiteral("location"), orNull(event.location) },
        { QStringLiteral("url"), orNull(event.url) },
        { QStringLiteral("notes"),
            event.notes ? JSONValue(PerceivedText::prefix(*event.notes, maxNotes)) : JSONValue(jsonNull) },
        { QStringLiteral("availability"), availabilityWord(event.availability) },
        { QStringLiteral("alerts"), EventKitFields::alertsJSON(event) },
        { QStringLiteral("repeat"), EventKitFields::repeatJSON(event) },
        { QStringLiteral("occurrence"), Args::iso(event.occurrenceDate ? event.occurrenceDate : event.start) },
        { QStringLiteral("attendees"), std::move(attendees) },
        { QStringLiteral("organizer"), orNull(event.organizer) },
    };
    // Unlike the fields above, this key is left out altogether when the place has no coordinates.
    if (event.structuredLocation && event.structuredLocation->point) {
        fields.emplace(QStringLiteral("location_geo"),
            JSONObject { { QStringLiteral("lat"), event.structuredLocation->point->latitude },
                { QStringLiteral("lon"), event.structuredLocation->point->longitude } });
    }
    return fields;
}

// Passes the job's arguments along with the result, so that the answer can tell of fields this
// route doesn't support. Creating and updating use it, as they are the jobs that take event
// fields.
JSONValue annotated(JSONValue result, const Job& job)
{
    return UnsupportedFields::annotate(std::move(result), job.args, UnsupportedFields::calendar(), Route::eventKit);
}

} // namespace

CalendarExecutor::CalendarExecutor()
    : CalendarExecutor(EventStore::ofThisProcess())
{
}

CalendarExecutor::CalendarExecutor(EventStore store)
    : m_store(std::move(store))
{
}

// Asks only for the status already known, and takes an unknown one as granted. It is thus a hint,
// not a guarantee; precheck asks for the actual status.
bool CalendarExecutor::isAuthorized()
{
    const EventStore store = EventStore::ofThisProcess();
    return store.knownAuthorizationStatus(EventStore::Entity::events).value_or(EventStore::fullAccess)
        == EventStore::fullAccess;
}

QCoro::Task<bool> CalendarExecutor::requestAccess()
{
    // The callback holds its own copy of the one-shot and resumes it. A grant that comes with an
    // error counts as a refusal, and so does a wait that ends without an answer.
    OneShot<bool> answer;
    m_store.requestFullAccess(EventStore::Entity::events,
        [answer](bool granted, const std::optional<QString>& error) mutable { answer.resume(granted && !error); });
    const std::optional<bool> granted = co_await answer;
    co_return granted.value_or(false);
}

// Each kind listed here needs its branch in perform; without one, the job would end there as
// unsupported.
std::vector<JobKind> CalendarExecutor::kinds() const
{
    return { JobKind::calendarCalendars, JobKind::calendarList, JobKind::calendarCreate, JobKind::calendarUpdate,
        JobKind::calendarDelete, JobKind::calendarCreateCalendar };
}

QStringList CalendarExecutor::capabilities() const
{
    return CalendarCapabilities::all();
}

// Any status other than full access is refused, not just an outright denial, because the jobs read
// events as well as write them. The status is read on a worker, and the error is thrown after the
// wait, back in this coroutine.
QCoro::Task<void> CalendarExecutor::precheck(const Job&)
{
    // Named tasks, not temporaries of the co_await: GCC 12 destroys those twice.
    QCoro::Task<int> reading
        = Async::onWorker([store = m_store] { return store.authorizationStatus(EventStore::Entity::events); });
    const int status = co_await std::move(reading);
    if (status != EventStore::fullAccess) {
        throw ExecutorError(
            QStringLiteral("Tandrel doesn't have access to Calendar on this device. The user can allow it in the app "
                           "(or in Settings, Privacy, Calendars)."),
            ErrorCode::permissionNeeded);
    }
    co_return;
}

QCoro::Task<bool> CalendarExecutor::mustConfirm(const Job&)
{
    // The service gate marks the kinds that change the calendar.
    co_return false;
}

QCoro::Task<std::optional<QString>> CalendarExecutor::alwaysAllowKey(const Job&)
{
    co_return std::nullopt;
}

QCoro::Task<QString> CalendarExecutor::describe(const Job& job)
{
    // The lambda owns a new executor around the store handle and a copy of the job, so the work on
    // the other thread depends neither on this object nor on the caller's reference.
    QCoro::Task<QString> describing
        = Async::onWorker([copy = CalendarExecutor(m_store), job] { return copy.description(job); });
    co_return co_await std::move(describing);
}

// Words a job for the person. For a change or a deletion with an id, it looks the event up in
// order to name its title and start; other jobs, and those without an id, keep the general
// sentence.
QString CalendarExecutor::description(const Job& job) const
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString sentence = AgentControlText::describe(job, zone).value_or(ActionText::generic(job));
    const Args args(job);
    const auto id = args.string(QStringLiteral("id"));
    if ((job.kind != JobKind::calendarUpdate && job.kind != JobKind::calendarDelete) || !id)
        return sentence;
    Event event;
    // An unknown or ambiguous id, or an unreadable "occurrence", must not stop the description, so
    // the general sentence stands in. Running the job makes the same lookup and reports the error
    // there.
    try {
        event = findEvent(*id, occurrenceOf(args));
    } catch (const ExecutorError&) {
        return sentence;
    }
    const QString title = curly(event.title.value_or(QString()));
    const QString start = event.start ? DateWords::shortForm(*event.start, zone) : QString();
    if (job.kind == JobKind::calendarDelete) {
        if (args.string(QStringLiteral("span")) == u"future")
            return QStringLiteral("Delete %1 from %2 on").arg(title, start);
        return QStringLiteral("Delete %1 on %2").arg(title, start);
    }
    // The first 15 characters, the length of "Change an event", are cut off and replaced by the
    // event's title and start; what follows them is kept. The cut goes by length alone, so the
    // update sentence from AgentControlText must begin with exactly those words.
    return QStringLiteral("Change %1 on %2").arg(title, start)
        + sentence.mid(QStringLiteral("Change an event").size());
}

QCoro::Task<JSONValue> CalendarExecutor::run(const Job& job)
{
    // The store's work (a parse when the file changed, a save) would hold the event loop.
    QCoro::Task<JSONValue> performing
        = Async::onWorker([copy = CalendarExecutor(m_store), job] { return copy.perform(job); });
    co_return co_await std::move(performing);
}

// Runs on the worker thread, on the copy made by run. It is const and the methods it calls change
// only local values and the store.
JSONValue CalendarExecutor::perform(const Job& job) const
{
    if (job.kind == JobKind::calendarCalendars)
        return calendars();
    if (job.kind == JobKind::calendarCreateCalendar)
        return createCalendar(job);
    if (job.kind == JobKind::calendarList)
        return list(job);
    if (job.kind == JobKind::calendarCreate)
        return create(job);
    if (job.kind == JobKind::calendarUpdate)
        return update(job);
    if (job.kind == JobKind::calendarDelete)
        return remove(job);
    throw ExecutorError(QStringLiteral("This device can't do “%1”.").arg(job.kind.rawValue), ErrorCode::unsupported);
}

JSONValue CalendarExecutor::calendars() const
{
    const auto fallback = m_store.defaultCalendar();
    const auto sources = m_store.sources();
    JSONArray records;
    for (const Calendar& calendar : m_store.calendars())
        records.push_back(shortRecord(calendar, fallback && fallback->id == calendar.id, sources));
    return JSONObject { { QStringLiteral("calendars"), std::move(records) } };
}

// Finds the events of a time window, narrows them by calendar and query, sorts them, and cuts the
// list to the limit. The order matters: filtering first keeps the limit for events that match, and
// sorting before the cut keeps the earliest ones.
JSONValue CalendarExecutor::list(const Job& job) const
{
    const Args args(job);
    const auto [start, end] = EventTimes::window(
        args.date(QStringLiteral("start")), args.date(QStringLiteral("end")), QDateTime::currentDateTimeUtc());
    // Left empty, this places no limit on the calendars searched. A name that fits no calendar is
    // an error from calendarNamed, not an empty result.
    std::optional<QStringList> within;
    if (const auto name = args.string(QStringLiteral("calendar")))
        within = QStringList { calendarNamed(*name).id };
    QList<Event> events = m_store.events(start, end, within);

    const QString query = args.string(QStringLiteral("query")).value_or(QString()).toLower();
    if (!query.isEmpty()) {
        // An event stays if its title, location or notes contain the query in any letter case.
        // Missing fields are searched as empty texts, which can't contain a query that isn't
        // empty.
        events.removeIf([&](const Event& event) {
            return !event.title.value_or(QString()).toLower().contains(query)
                && !event.location.value_or(QString()).toLower().contains(query)
                && !event.notes.value_or(QString()).toLower().contains(query);
        });
    }
    sortByStart(events);
    // Without a limit 200 events are returned; 0 or a negative number becomes 1, and 900 becomes
    // 500.
    const qint64 limit = std::clamp<qint64>(args.integer(QStringLiteral("limit")).value_or(defaultLimit), 1, maxLimit);
    const QList<Calendar> calendars = m_store.calendars();
    JSONArray records;
    for (qsizetype index = 0; index < std::min<qsizetype>(events.size(), limit); ++index)
        records.push_back(record(events.at(index), calendars));
    // "truncated" compares the matches with the limit: 250 matches under the default limit give
    // 200 records and true, while exactly 200 give false.
    return JSONObject {
        { QStringLiteral("events"), std::move(records) },
        { QStringLiteral("truncated"), events.size() > limit },
        { QStringLiteral("route"), Route::eventKit },
    };
}

JSONValue CalendarExecutor::create(const Job& job) const
{
    const Args args(job);
    Event event = m_store.newEvent();
    event.title = args.need(QStringLiteral("title"));
    const auto fallback = m_store.defaultCalendar();
    // The choice sees read-only calendars as well, marked by their kind, and the default
    // calendar's id, if there is one. The result is looked up again because an option holds only
    // an id, a name and a kind, while the checks below need the calendar itself.
    const WriteTarget::Option chosen = WriteTarget::choose(args.string(QStringLiteral("calendar")), calendarOptions(),
        fallback ? std::optional(fallback->id) : std::nullopt, QStringLiteral("calendar"));
    const auto calendar = m_store.calendar(chosen.id);
    if (!calendar)
        throw ExecutorError(QStringLiteral("There is no calendar to add to on this device."), ErrorCode::notFound);
    if (!calendar->allowsChanges) {
        throw ExecutorError(QStringLiteral("The calendar %1 can't be changed (it is read-only or a subscription).")
                                .arg(curly(calendar->title)),
            ErrorCode::notAllowed);
    }
    event.calendarId = calendar->id;
    // Checked here because applyFields takes a missing start as "leave it as it is", which suits
    // an update but would leave a new event without a time.
    if (!args.date(QStringLiteral("start"))) {
        throw ExecutorError(QStringLiteral("\"start\" is required (a date and time like 2026-11-20T18:45:00-06:00, or "
                                           "a day for an all-day event)."),
            ErrorCode::invalidInput);
    }
    applyFields(job.args, event, true);
    m_store.save(event, EventStore::Span::thisEvent);
    return annotated(eventRecord(event), job);
}

// Changes an existing event: only the arguments given are laid over the event as found. With an
// "occurrence" the event is that single occurrence, and "span" says whether the save reaches the
// later ones too.
JSONValue CalendarExecutor::update(const Job& job) const
{
    const Args args(job);
    const QString id = args.need(QStringLiteral("id"));
    Event event = findEvent(id, occurrenceOf(args));
    const CalendarSpan span = spanArgument(args);
    if (const auto name = args.string(QStringLiteral("calendar")))
        event.calendarId = calendarNamed(*name).id;
    // An event without a calendar, or whose calendar the store can't find, is refused like a
    // read-only one.
    const auto calendar = event.calendarId ? m_store.calendar(*event.calendarId) : std::nullopt;
    if (!calendar || !calendar->allowsChanges)
        throw ExecutorError(readOnlyEvent, ErrorCode::notAllowed);
    applyFields(job.args, event, false);
    m_store.save(event, spanOf(span));
    return annotated(eventRecord(event), job);
}

JSONValue CalendarExecutor::remove(const Job& job) const
{
    const Args args(job);
    const QString id = args.need(QStringLiteral("id"));
    const Event event = findEvent(id, occurrenceOf(args));
    const auto calendar = event.calendarId ? m_store.calendar(*event.calendarId) : std::nullopt;
    if (!calendar || !calendar->allowsChanges)
        throw ExecutorError(readOnlyEvent, ErrorCode::notAllowed);
    // The span is read before the removal, so a value that is refused deletes nothing.
    const CalendarSpan span = spanArgument(args);
    m_store.remove(event, spanOf(span));
    // The title and start come from the copy found earlier, since the event itself is gone from
    // the store by now.
    return JSONObject {
        { QStringLiteral("deleted"), true },
        { QStringLiteral("title"), event.title.value_or(QString()) },
        { QStringLiteral("occurrence"), Args::iso(event.start) },
        { QStringLiteral("span"), toWire(span) },
        { QStringLiteral("route"), Route::eventKit },
    };
}

// Makes a calendar in the iCloud account, unless that account already has one of the same name.
// Repeating a job is therefore harmless: the second run returns the existing calendar with
// "created" false.
JSONValue CalendarExecutor::createCalendar(const Job& job) const
{
    const Args args(job);
    const QString name = args.need(QStringLiteral("name")).trimmed();
    // The name is trimmed first, so one of spaces alone counts as empty. The length is counted in
    // characters as a reader sees them, not in UTF-16 units, so an emoji made of several units can
    // count as one.
    if (name.isEmpty() || PerceivedText::count(name) > CalendarCapabilities::maxName)
        throw ExecutorError(QStringLiteral("\"name\" is 1 to 100 characters."), ErrorCode::invalidInput);
    std::optional<WriteTarget::RGB> color;
    if (const auto text = args.string(QStringLiteral("color"))) {
        color = WriteTarget::rgb(*text);
        if (!color)
            throw ExecutorError(QStringLiteral("\"color\" is a hex color like #1A8CC7."), ErrorCode::invalidInput);
    }

    QList<EventStore::Source> accounts = m_store.sources();
    // Only source types 0 to 3 can hold a new calendar, the same range that kindIn treats as local
    // or synced.
    accounts.removeIf([](const EventStore::Source& source) { return source.type < 0 || source.type > 3; });
    QList<WriteTarget::Option> options;
    for (const auto& source : accounts)
        options << WriteTarget::Option { source.id, source.title,
            source.type == 0 ? WriteTarget::Kind::local : WriteTarget::Kind::synced };
    const WriteTarget::Option chosen = WriteTarget::iCloud(options);
    const auto account
        = std::find_if(accounts.begin(), accounts.end(), [&](const auto& source) { return source.id == chosen.id; });
    // Reached when the chosen id belongs to none of the remaining accounts; the pointer use below
    // relies on this check.
    if (account == accounts.end())
        throw ExecutorError(QStringLiteral("There is no iCloud calendar account on this device."), ErrorCode::notFound);

    const auto fallback = m_store.defaultCalendar();
    // Only this account is searched, so a calendar of the same name in another account doesn't
    // prevent a new one. "Work" and "work" count as the same name, and a color in the job isn't
    // applied to the calendar found.
    for (const Calendar& calendar : m_store.calendars()) {
        if (calendar.sourceId == account->id && calendar.title.compare(name, Qt::CaseInsensitive) == 0) {
            return JSONObject {
                { QStringLiteral("calendar"), fullCalendarRecord(calendar, fallback && fallback->id == calendar.id) },
                { QStringLiteral("created"), false },
                { QStringLiteral("route"), Route::eventKit },
            };
        }
    }
    Calendar made { QString(), name, true, account->id, std::nullopt, true };
    if (color)
        made.color = EventStore::Color { color->red, color->green, color->blue };
    m_store.saveCalendar(made);
    return JSONObject {
        { QStringLiteral("calendar"), fullCalendarRecord(made, false) },
        { QStringLiteral("created"), true },
        { QStringLiteral("route"), Route::eventKit },
    };
}

JSONValue CalendarExecutor::eventRecord(const Event& event) const
{
    return record(event, m_store.calendars());
}

JSONValue CalendarExecutor::calendarRecord(
    const Calendar& calendar, const std::optional<Calendar>& defaultCalendar) const
{
    return shortRecord(calendar, defaultCalendar && defaultCalendar->id == calendar.id, m_store.sources());
}

JSONValue CalendarExecutor::fullCalendarRecord(const Calendar& calendar, bool isDefault) const
{
    JSONObject fields = shortRecord(calendar, isDefault, m_store.sources());
    fields.emplace(QStringLiteral("color"), orNull(hexColor(calendar.color)));
    return fields;
}

// Each component from 0 to 1 is scaled to a byte and written as two hex digits: 0.5 gives 127.5,
// rounded to 128, so 80. Values outside the range are clamped, so 1.2 gives FF instead of a third
// digit.
std::optional<QString> CalendarExecutor::hexColor(const std::optional<EventStore::Color>& color)
{
    if (!color)
        return std::nullopt;
    const auto byte = [](double component) { return int(std::clamp(std::round(component * 255), 0.0, 255.0)); };
    return QString::asprintf("#%02X%02X%02X", byte(color->red), byte(color->green), byte(color->blue));
}

// Resolves an id that may be an item's, an event's or an external one, in that order of
// preference. Among the events that share an external id, one that isn't detached is preferred,
// and a detached one is taken only if there is nothing else. With an "occurrence", the event found
// then serves to pick out the matching occurrence.
CalendarExecutor::Event CalendarExecutor::findEvent(const QString& id, const std::optional<QDateTime>& occurrence) const
{
    QList<Event> external = m_store.items(id);
    const auto byItem = m_store.item(id);
    const auto byEvent = byItem ? std::nullopt : m_store.event(id);
    const auto attached
        = std::find_if(external.begin(), external.end(), [](const Event& event) { return !event.detached; });
    // Only undetached events count towards the ambiguity: a series with two separately changed
    // occurrences has one undetached event and is accepted, while the same invite in two calendars
    // has two and is refused. An item or event id that matches settles the question, so the check
    // is skipped.
    if (!byItem && !byEvent
        && std::count_if(external.begin(), external.end(), [](const Event& event) { return !event.detached; }) > 1) {
        throw ExecutorError(
            QStringLiteral(
                "More than one event on this device has that id (the same invite in more than one calendar). "
                "List events again with calendar_list_events and use the device id."),
            ErrorCode::invalidInput);
    }
    std::optional<Event> found = byItem ? byItem : byEvent;
    if (!found && attached != external.end())
        found = *attached;
    if (!found && !external.isEmpty())
        found = external.front();
    if (!found) {
        throw ExecutorError(
            QStringLiteral("No event with that id on this device. List events again with calendar_list_events."),
            ErrorCode::notFound);
    }
    if (!occurrence)
        return *found;

    // The search covers a minute either side of the time, in the event's own calendar if it has
    // one. Other events may fall in that window, so each candidate is tested for identity and
    // start.
    const std::optional<QStringList> within
        = found->calendarId ? std::optional(QStringList { *found->calendarId }) : std::nullopt;
    for (const Event& candidate :
        m_store.events(occurrence->addSecs(-occurrenceSlack), occurrence->addSecs(occurrenceSlack), within)) {
        if (isSameOccurrence(candidate, *found, *occurrence))
            return candidate;
    }
    throw ExecutorError(QStringLiteral("That event has no occurrence starting at the time given in \"occurrence\"."),
        ErrorCode::notFound);
}

// The start may be off by less than a minute: for an occurrence at 18:45:00, a start at 18:45:59
// matches and one at 18:46:00 doesn't. A candidate without a start can't match.
bool CalendarExecutor::isSameOccurrence(const Event& candidate, const Event& event, const QDateTime& occurrence)
{
    const bool same = candidate.itemId == event.itemId || candidate.eventId == event.eventId;
    return same && candidate.start && std::abs(candidate.start->secsTo(occurrence)) < occurrenceSlack;
}

CalendarExecutor::Calendar CalendarExecutor::calendarNamed(const QString& name) const
{
    const QList<Calendar> calendars = m_store.calendars();
    // All ids are tried before any title, so a calendar whose title happens to equal another's id
    // can't be taken in its place.
    for (const Calendar& calendar : calendars) {
        if (calendar.id == name)
            return calendar;
    }
    QStringList titles;
    for (const Calendar& calendar : calendars) {
        // The first calendar with the title wins when several share it. If none matches, the loop
        // has gathered every title for the error message.
        if (calendar.title.compare(name, Qt::CaseInsensitive) == 0)
            return calendar;
        titles << calendar.title;
    }
    throw ExecutorError(
        QStringLiteral("No calendar named %1. Calendars: %2.").arg(curly(name), titles.join(QStringLiteral(", "))),
        ErrorCode::notFound);
}

QList<WriteTarget::Option> CalendarExecutor::calendarOptions() const
{
    const auto sources = m_store.sources();
    QList<WriteTarget::Option> options;
    for (const Calendar& calendar : m_store.calendars())
        options << WriteTarget::Option { calendar.id, calendar.title, kindIn(calendar, sources) };
    return options;
}

// Orders events by start, earliest first, through a list of keys and original positions. The sort
// is stable, so events with the same start keep the order they came in.
void CalendarExecutor::sortByStart(QList<Event>& events)
{
    // The starts are sorted, and each event moved once: an event is too large to move about in the sort.
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(events.size()));
    for (qsizetype index = 0; index < events.size(); ++index) {
        // Without a start an event goes last.
        const auto& start = events[index].start;
        keys.emplace_back(start ? start->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max(), index);
    }
    std::stable_sort(
        keys.begin(), keys.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
    // Each position occurs once among the keys, so no event is moved from twice. The old list
    // holds moved-from events until it is replaced below.
    QList<Event> sorted;
    sorted.reserve(events.size());
    for (const auto& key : keys)
        sorted << std::move(events[key.second]);
    events = std::move(sorted);
}

// Lays the job's arguments over the event, for both new and existing ones. The zone and the
// all-day flag are set before the times, because reading a bare day depends on both. A bad value
// throws partway through, so the caller must save only after this returns.
void CalendarExecutor::applyFields(const JSONObject& fields, Event& event, bool isNew) const
{
    const Args args(fields);
    // It throws on each call, so the code after a refused check can rely on the value being there.
    const auto refuse
        = [](const char* message) { throw ExecutorError(QString::fromUtf8(message), ErrorCode::invalidInput); };
    // A new event already has its required title from create.
    if (!isNew) {
        if (const auto title = args.string(QStringLiteral("title")))
            event.title = *title;
    }
    if (const auto zone = args.string(QStringLiteral("time_zone"))) {
        if (!QTimeZone::isTimeZoneIdAvailable(zone->toUtf8()))
            refuse("\"time_zone\" must be a time zone name like America/Chicago.");
        event.timeZone = *zone;
    }
    const auto allDay = args.boolean(QStringLiteral("all_day"));
    if (allDay)
        event.allDay = *allDay;
    // In milliseconds: a start read with a fraction of a second keeps the end where it was.
    const qint64 oldLength = event.start && event.end ? event.start->msecsTo(*event.end) : 3'600'000;

    // A day alone names midnight UTC, except on an all-day event, where it names that day in the
    // event's zone: read as UTC, the day would be the one before west of Greenwich.
    const auto read = [&](const QString& text) -> std::optional<QDateTime> {
        // Ten characters is the length of a bare day. For an all-day event in Chicago, 2026-11-20
        // becomes midnight there, 06:00 UTC; taken as midnight UTC, it would be 18:00 on the 19th.
        const auto moment = Args::parseDate(text);
        if (moment && text.size() == 10 && event.allDay)
            return WallTime::resolve(moment->date(), QTime(0, 0), EventStore::zone(event));
        return moment;
    };
    const auto start = args.string(QStringLiteral("start"));
    if (start) {
        if (!Args::parseDate(*start))
            refuse("\"start\" must be a date and time like 2026-11-20T18:45:00-06:00.");
        // A bare day makes the event all-day unless "all_day" was given, in which case that
        // argument decides. This must come before the read below, which looks at the flag to
        // choose the zone.
        if (start->size() == 10 && !allDay)
            event.allDay = true;
        event.start = read(*start);
    }
    if (const auto end = args.string(QStringLiteral("end"))) {
        const auto moment = read(*end);
        if (!moment)
            refuse("\"end\" must be a date and time like 2026-11-20T19:45:00-06:00.");
        event.end = moment;
    } else if (start) {
        // Without an end, a new timed event lasts an hour and a new all-day one ends where it
        // starts. An existing event keeps its length: 18:45 to 19:30 moved to 20:00 ends at 20:45.
        const qint64 length = isNew ? (event.allDay ? 0 : 3'600'000) : oldLength;
        event.end = event.start->addMSecs(length);
    }
    // Checks the final pair, whichever of the two was given, since moving only the end can also
    // put it before the start.
    EventTimes::check(event.start, event.end);

    // The key's presence decides, not its value: a key that yields no text clears the location,
    // and a missing key leaves it alone. Notes work the same way.
    if (fields.contains(QStringLiteral("location")))
        event.location = args.string(QStringLiteral("location"));
    if (const auto geo = argument(args, QStringLiteral("location_geo")); geo && geo->isObject()) {
        const Args place(*geo->objectValue());
        const auto latitude = place.number(QStringLiteral("lat"));
        const auto longitude = place.number(QStringLiteral("lon"));
        if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
            refuse("\"location_geo\" needs \"lat\" (-90 to 90) and \"lon\" (-180 to 180).");
        EventStore::StructuredLocation location;
        // The place takes its title from the event's location text, which already includes a new
        // "location" from this job; the fixed word below serves when there is none.
        location.title = event.location ? event.location : args.string(QStringLiteral("location"));
        if (!location.title)
            location.title = QStringLiteral("Location");
        location.point = EventStore::StructuredLocation::Point { *latitude, *longitude };
        location.radius = place.number(QStringLiteral("radius_m")).value_or(0);
        event.structuredLocation = location;
    }
    if (fields.contains(QStringLiteral("notes")))
        event.notes = args.string(QStringLiteral("notes"));
    if (const auto link = EventKitFields::url(fields))
        event.url = *link;
    // The test for a text makes the dereference sound: given a text, parseAvailability returns a
    // value or throws. Its integer is what availabilityWord later reads.
    if (args.string(QStringLiteral("availability")))
        event.availability = int(*parseAvailability(argument(args, QStringLiteral("availability"))));
    // A missing or null argument keeps the event's alerts, while an empty array is still a list
    // and is passed on to replace them.
    if (const auto alerts = AlertSpec::parseList(argument(args, QStringLiteral("alerts"))))
        EventKitFields::setAlerts(*alerts, event);
    // Comes last, when the event's start, zone and all-day flag have their final values.
    EventKitFields::applyRepeat(fields, event, true, QStringLiteral("a start"));
}

} // namespace tandrel
