/*
 * Carries out the reminder jobs against the event store. The run method picks the work by job
 * kind; blocking store work goes to a worker with its own copy of the executor or the store, while
 * fetch turns the store's callback into a task to await. A create or update puts the job's
 * arguments on a reminder held in memory and reaches the store only with the save at the end, so
 * an argument refused on the way changes nothing there. Refusals are thrown as ExecutorError, with
 * a text that says what to do or what was not found.
 */
#include "DeviceBridge/Reminders/RemindersExecutor.h"

#include "DeviceBridge/Async/OneShot.h"
#include "DeviceBridge/Async/Worker.h"
#include "DeviceBridge/Calendar/AlertSpec.h"
#include "DeviceBridge/Calendar/EventKitFields.h"
#include "DeviceBridge/Calendar/PriorityWords.h"
#include "DeviceBridge/Calendar/Route.h"
#include "DeviceBridge/Calendar/UnsupportedFields.h"
#include "DeviceBridge/Model/Args.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/PerceivedText.h"
#include "DeviceBridge/Reminders/ReminderIDs.h"
#include "DeviceBridge/Wording/ServiceText.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tandrel {

namespace {

// Cuts the notes in the records given back; applyFields puts a job's notes on the reminder uncut.
constexpr qsizetype maxNotes = 2000;
// Used when a listing job gives no "limit"; a larger limit in the job is taken as it is.
constexpr qint64 defaultLimit = 200;

const QString anchorWords = QStringLiteral("a due date and time (\"due\")");

JSONValue orNull(const std::optional<QString>& text)
{
    return text ? JSONValue(*text) : JSONValue(jsonNull);
}

// Keeps a missing key apart from an explicit null: the first gives none, the second a JSON null.
// The date fields rely on this, since null clears a date and a missing key leaves it alone.
std::optional<JSONValue> argument(const JSONObject& args, const QString& key)
{
    const auto found = args.find(key);
    return found == args.end() ? std::nullopt : std::optional(found->second);
}

// None for an undated reminder, and also when its components give no moment.
std::optional<QDateTime> dueMoment(const EventStore::Reminder& reminder)
{
    return reminder.due ? EventKitFields::moment(*reminder.due) : std::nullopt;
}

// A 10-character date names its day by its own digits, in any zone; other texts name a moment, whose
// components are taken in the device's zone.
EventStore::DateComponents componentsOf(const QString& text, const QDateTime& moment, bool wholeDay)
{
    // Only the day is filled in. The missing hour is what record and applyFields read as a whole
    // day, so wholeDay need not be asked here.
    if (text.size() == 10)
        return EventStore::DateComponents { moment.date().year(), moment.date().month(), moment.date().day() };
    return EventKitFields::components(moment, wholeDay, std::nullopt);
}

// Alarms without a location belong to the due date and go when it is removed or replaced; those
// tied to a place do not depend on it and stay.
void keepLocationAlarms(EventStore::Reminder& reminder)
{
    reminder.alarms.removeIf([](const EventStore::Alarm& alarm) { return !alarm.location; });
}

JSONValue listRecord(const EventStore::List& list, qsizetype open, bool isDefault)
{
    return JSONObject {
        { QStringLiteral("id"), list.id },
        { QStringLiteral("name"), list.title },
        { QStringLiteral("open"), qint64(open) },
        { QStringLiteral("isDefault"), isDefault },
    };
}

JSONValue listsOf(JSONArray records)
{
    return JSONObject { { QStringLiteral("lists"), std::move(records) } };
}

JSONValue listing(const JSONArray& records, bool truncated)
{
    return JSONObject { { QStringLiteral("reminders"), records }, { QStringLiteral("truncated"), truncated } };
}

QStringList idsOf(const QList<EventStore::List>& lists)
{
    QStringList ids;
    for (const auto& list : lists)
        ids << list.id;
    return ids;
}

// Takes the lists from the caller, so that a long listing does not read them again for each
// reminder. A list id not among them gives an empty list name.
JSONValue record(const EventStore::Reminder& reminder, const QList<EventStore::List>& all)
{
    const auto list
        = std::find_if(all.begin(), all.end(), [&](const EventStore::List& one) { return one.id == reminder.listId; });
    const bool locationAlert = std::any_of(
        reminder.alarms.begin(), reminder.alarms.end(), [](const auto& alarm) { return alarm.location.has_value(); });
    // A missing title becomes an empty text, while a missing cloud id, link or notes becomes null.
    // "all_day" is true only for a due date without an hour, so an undated reminder gives false.
    return JSONObject {
        { QStringLiteral("id"), reminder.itemId },
        { QStringLiteral("cloud_id"), orNull(reminder.externalId) },
        { QStringLiteral("title"), reminder.title.value_or(QString()) },
        { QStringLiteral("list"), list == all.end() ? QString() : list->title },
        { QStringLiteral("due"), EventKitFields::dateJSON(reminder.due) },
        { QStringLiteral("priority"), reminder.priority },
        { QStringLiteral("priority_word"), PriorityWords::word(reminder.priority) },
        { QStringLiteral("start"), EventKitFields::dateJSON(reminder.start) },
        { QStringLiteral("all_day"), reminder.due && !reminder.due->hour },
        { QStringLiteral("url"), orNull(reminder.url) },
        { QStringLiteral("alerts"), EventKitFields::alertsJSON(reminder) },
        { QStringLiteral("has_location_alert"), locationAlert },
        { QStringLiteral("repeat"), EventKitFields::repeatJSON(reminder) },
        { QStringLiteral("notes"),
            reminder.notes ? JSONValue(PerceivedText::prefix(*reminder.notes, maxNotes)) : JSONValue(jsonNull) },
        { QStringLiteral("completed"), reminder.completed },
        { QStringLiteral("completedAt"), Args::iso(reminder.completionDate) },
    };
}

// The positions of the reminders by due moment, earliest first and undated last, equal keys in their
// order; with a bound, only of those due at or before it. Each due moment is worked out once, for the
// filter and the sort (it goes through the zone's transitions), and the reminders stay where they
// are: one is too large to move about in a sort.
std::vector<qsizetype> dueOrder(const QList<EventStore::Reminder>& reminders, const std::optional<QDateTime>& dueBefore)
{
    // The largest key puts undated reminders behind every real date. Due moments of 300, none and
    // 100 give the positions 2, 0, 1.
    constexpr qint64 undated = std::numeric_limits<qint64>::max();
    std::vector<std::pair<qint64, qsizetype>> keys;
    keys.reserve(size_t(reminders.size()));
    for (qsizetype index = 0; index < reminders.size(); ++index) {
        const std::optional<QDateTime> due = dueMoment(reminders[index]);
        // A bound also drops the undated ones: with due moments of 300, none and 100 and a bound
        // of 200, only position 2 is left.
        if (!dueBefore || (due && *due <= *dueBefore))
            keys.emplace_back(due ? due->toMSecsSinceEpoch() : undated, index);
    }
    std::stable_sort(
        keys.begin(), keys.end(), [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<qsizetype> order;
    order.reserve(keys.size());
    for (const auto& key : keys)
        order.push_back(key.second);
    return order;
}

JSONValue annotated(JSONValue record, const Job& job)
{
    return UnsupportedFields::annotate(std::move(record), job.args, UnsupportedFields::reminders(), Route::eventKit);
}

} // namespace

RemindersExecutor::RemindersExecutor()
    : RemindersExecutor(EventStore::ofThisProcess())
{
}

RemindersExecutor::RemindersExecutor(EventStore store)
    : m_store(std::move(store))
{
}

bool RemindersExecutor::isAuthorized()
{
    // A status that is not known yet counts as full access here. The firm answer comes from
    // precheck, which asks the store on a worker.
    const EventStore store = EventStore::ofThisProcess();
    return store.knownAuthorizationStatus(EventStore::Entity::reminders).value_or(EventStore::fullAccess)
        == EventStore::fullAccess;
}

QCoro::Task<bool> RemindersExecutor::requestAccess()
{
    OneShot<bool> answer;
    // The callback resumes its own copy of the one-shot, which stands for the same answer as the
    // one awaited below. An error counts as a refusal even when access is reported as granted.
    m_store.requestFullAccess(EventStore::Entity::reminders,
        [answer](bool granted, const std::optional<QString>& error) mutable { answer.resume(granted && !error); });
    const std::optional<bool> granted = co_await answer;
    co_return granted.value_or(false);
}

std::vector<JobKind> RemindersExecutor::kinds() const
{
    return { JobKind::remindersLists, JobKind::remindersList, JobKind::remindersCreate, JobKind::remindersUpdate,
        JobKind::remindersComplete, JobKind::remindersDelete };
}

QStringList RemindersExecutor::capabilities() const
{
    return { QStringLiteral("reminders") };
}

QCoro::Task<void> RemindersExecutor::precheck(const Job&)
{
    // Named tasks, not temporaries of the co_await: GCC 12 destroys those twice.
    QCoro::Task<int> reading
        = Async::onWorker([store = m_store] { return store.authorizationStatus(EventStore::Entity::reminders); });
    const int status = co_await std::move(reading);
    // Every status other than full access ends in this one error.
    if (status != EventStore::fullAccess) {
        throw ExecutorError(
            QStringLiteral("Tandrel doesn't have access to Reminders on this device. The user can allow it in the app "
                           "(or in Settings, Privacy, Reminders)."),
            ErrorCode::permissionNeeded);
    }
    co_return;
}

QCoro::Task<bool> RemindersExecutor::mustConfirm(const Job&)
{
    // The service gate marks the kinds that change reminders.
    co_return false;
}

QCoro::Task<std::optional<QString>> RemindersExecutor::alwaysAllowKey(const Job&)
{
    co_return std::nullopt;
}

// The worker gets its own executor and its own copy of the job, so its work does not depend on
// this object or on the caller's reference.
QCoro::Task<QString> RemindersExecutor::describe(const Job& job)
{
    QCoro::Task<QString> describing
        = Async::onWorker([copy = RemindersExecutor(m_store), job] { return copy.description(job); });
    co_return co_await std::move(describing);
}

QString RemindersExecutor::description(const Job& job) const
{
    const bool named = job.kind == JobKind::remindersUpdate || job.kind == JobKind::remindersComplete
        || job.kind == JobKind::remindersDelete;
    // These kinds name an existing reminder by id, so it is looked up to put its title in the
    // text. When the id is missing or finds no single reminder, the general text below is used
    // instead of failing the description.
    if (named) {
        try {
            const Reminder reminder = findReminder(Args(job).need(QStringLiteral("id")));
            QString verb = QStringLiteral("Change");
            // For a completion only an explicit false reads as not done; a missing "completed"
            // means done, just as in complete.
            if (job.kind == JobKind::remindersDelete)
                verb = QStringLiteral("Delete");
            else if (job.kind == JobKind::remindersComplete)
                verb = Args(job).boolean(QStringLiteral("completed")) == false ? QStringLiteral("Mark not done:")
                                                                               : QStringLiteral("Mark done:");
            return verb + QStringLiteral(" the reminder “") + reminder.title.value_or(QString())
                + QStringLiteral("”");
        } catch (const ExecutorError&) {
        }
    }
    return ServiceText::describe(job);
}

QCoro::Task<JSONValue> RemindersExecutor::run(const Job& job)
{
    // The two listing kinds are coroutines of their own because they await fetches between their
    // steps on the worker.
    if (job.kind == JobKind::remindersLists) {
        QCoro::Task<JSONValue> counting = lists();
        co_return co_await std::move(counting);
    }
    if (job.kind == JobKind::remindersList) {
        QCoro::Task<JSONValue> sorting = list(job);
        co_return co_await std::move(sorting);
    }
    // The four changes are plain blocking methods with one signature, so a member pointer lets a
    // single worker call serve them all. It stays null for a kind that is not handled here, which
    // leads to the error at the end.
    JSONValue (RemindersExecutor::*change)(const Job&) const = nullptr;
    if (job.kind == JobKind::remindersCreate)
        change = &RemindersExecutor::create;
    else if (job.kind == JobKind::remindersUpdate)
        change = &RemindersExecutor::update;
    else if (job.kind == JobKind::remindersComplete)
        change = &RemindersExecutor::complete;
    else if (job.kind == JobKind::remindersDelete)
        change = &RemindersExecutor::remove;
    if (change) {
        // The store's work (a parse when the file changed, a save) would hold the event loop.
        QCoro::Task<JSONValue> changing
            = Async::onWorker([copy = RemindersExecutor(m_store), job, change] { return (copy.*change)(job); });
        co_return co_await std::move(changing);
    }
    throw ExecutorError(QStringLiteral("This device can't do “%1”.").arg(job.kind.rawValue), ErrorCode::failed);
}

// The list ids are taken by value, so the coroutine owns them even when the caller passed a
// temporary, as lists does.
QCoro::Task<QList<EventStore::Reminder>> RemindersExecutor::fetch(QStringList lists, bool completed) const
{
    OneShot<QList<Reminder>> answer;
    m_store.fetchReminders(
        lists, completed, [answer](QList<Reminder> found) mutable { answer.resume(std::move(found)); });
    std::optional<QList<Reminder>> found = co_await answer;
    // An answer that never got a value reads as no reminders.
    co_return found.value_or(QList<Reminder>());
}

QCoro::Task<JSONValue> RemindersExecutor::lists() const
{
    // Both are read in one trip to the worker, so the default list is compared with lists read
    // right beside it.
    QCoro::Task<std::pair<QList<List>, std::optional<List>>> reading
        = Async::onWorker([store = m_store] { return std::pair(store.lists(), store.defaultList()); });
    const auto [all, fallback] = co_await std::move(reading);
    JSONArray records;
    // One list at a time: the counts never run side by side.
    for (const List& list : all) {
        QCoro::Task<QList<Reminder>> counting = fetch(QStringList(list.id), false);
        const QList<Reminder> open = co_await std::move(counting);
        // Only reminders not completed were fetched, so the size is the open count. Without a
        // default list, every record says false.
        records.push_back(listRecord(list, open.size(), fallback && fallback->id == list.id));
    }
    co_return listsOf(std::move(records));
}

// The job is taken by value because it is used again after the coroutine has been suspended.
QCoro::Task<JSONValue> RemindersExecutor::list(Job job) const
{
    // Read once: the records name their lists too.
    QCoro::Task<std::pair<QList<List>, QStringList>> reading
        = Async::onWorker([copy = RemindersExecutor(m_store), job] {
              const QList<List> all = copy.m_store.lists();
              const auto name = Args(job).string(QStringLiteral("list"));
              // A name that matches no list throws here, before any reminder is fetched. Without a
              // name the ids of all lists are passed on.
              return std::pair(all, name ? QStringList(copy.listNamed(*name).id) : idsOf(all));
          });
    const auto [all, ids] = co_await std::move(reading);
    QCoro::Task<QList<Reminder>> fetching = fetch(ids, false);
    QList<Reminder> found = co_await std::move(fetching);
    // Open and completed reminders come from separate fetches. The completed ones are appended,
    // and the sort is stable, so at the same due moment the open ones come first.
    if (Args(job).boolean(QStringLiteral("include_completed")) == true) {
        QCoro::Task<QList<Reminder>> fetchingDone = fetch(ids, true);
        found += co_await std::move(fetchingDone);
    }
    // The filter and the sort work out a due moment in its zone for every reminder.
    QCoro::Task<JSONValue> sorting = Async::onWorker(
        [found = std::move(found), all, job]() mutable { return listed(std::move(found), all, job); });
    co_return co_await std::move(sorting);
}

JSONValue RemindersExecutor::listed(QList<Reminder> found, const QList<List>& all, const Job& job)
{
    const Args args(job);
    // The order holds positions in found, so found must stay as it is until the records are built.
    const std::vector<qsizetype> order = dueOrder(found, args.date(QStringLiteral("due_before")));
    // A negative limit lists nothing, as 0 does.
    const qint64 limit = std::max<qint64>(args.integer(QStringLiteral("limit")).value_or(defaultLimit), 0);
    JSONArray records;
    // The cast is sound because the limit was raised to at least 0. With 250 matching reminders
    // and no "limit", 200 records are built.
    for (size_t n = 0; n < std::min<size_t>(order.size(), size_t(limit)); ++n)
        records.push_back(record(found[order[n]], all));
    // Compared with the count after the "due_before" filter: 250 matches under a limit of 200 are
    // truncated, under a limit of 250 they are not.
    return listing(records, limit < qint64(order.size()));
}

JSONValue RemindersExecutor::create(const Job& job) const
{
    const Args args(job);
    Reminder reminder = m_store.newReminder();
    reminder.title = args.need(QStringLiteral("title"));
    // A given name must match: an unknown one throws in listNamed and does not fall back to the
    // default list.
    if (const auto name = args.string(QStringLiteral("list")))
        reminder.listId = listNamed(*name).id;
    else if (const auto fallback = m_store.defaultList())
        reminder.listId = fallback->id;
    if (!reminder.listId)
        throw ExecutorError(QStringLiteral("There is no Reminders list to add to."), ErrorCode::failed);
    // Every field is checked before the save, so a bad date or alert leaves no half-made reminder
    // behind.
    applyFields(job.args, reminder);
    m_store.saveReminder(reminder);
    return annotated(reminderRecord(reminder), job);
}

JSONValue RemindersExecutor::update(const Job& job) const
{
    const Args args(job);
    // This is a copy in memory; the changes below count only once it is saved.
    Reminder reminder = findReminder(args.need(QStringLiteral("id")));
    if (const auto title = args.string(QStringLiteral("title")))
        reminder.title = *title;
    if (const auto name = args.string(QStringLiteral("list")))
        reminder.listId = listNamed(*name).id;
    // Runs on the reminder as stored, so a job without "all_day" takes its whole-day setting from
    // the due date already there.
    applyFields(job.args, reminder);
    m_store.saveReminder(reminder);
    return annotated(reminderRecord(reminder), job);
}

JSONValue RemindersExecutor::complete(const Job& job) const
{
    const Args args(job);
    Reminder reminder = findReminder(args.need(QStringLiteral("id")));
    // A missing "completed" marks the reminder done; false opens it again.
    reminder.completed = args.boolean(QStringLiteral("completed")).value_or(true);
    m_store.saveReminder(reminder);
    return reminderRecord(reminder);
}

JSONValue RemindersExecutor::remove(const Job& job) const
{
    // Looked up first, both to turn the given id into one reminder and to keep its title for the
    // answer after the removal.
    const Reminder reminder = findReminder(Args(job).need(QStringLiteral("id")));
    m_store.removeReminder(reminder);
    return JSONObject { { QStringLiteral("deleted"), true },
        { QStringLiteral("title"), reminder.title.value_or(QString()) } };
}

void RemindersExecutor::sortByDue(QList<Reminder>& reminders)
{
    QList<Reminder> sorted;
    sorted.reserve(reminders.size());
    // Without a bound the order holds each position exactly once, so no reminder is lost and none
    // is moved from twice.
    for (const qsizetype index : dueOrder(reminders, std::nullopt))
        sorted << std::move(reminders[index]);
    reminders = std::move(sorted);
}

JSONValue RemindersExecutor::reminderRecord(const Reminder& reminder) const
{
    return record(reminder, m_store.lists());
}

EventStore::Reminder RemindersExecutor::findReminder(const QString& id) const
{
    const QStringList candidates = ReminderIDs::candidates(id);
    // Every candidate is tried as a device id before any is tried as a shared one, so an exact
    // device match wins. "Reminder/AB" is looked up as "Reminder/AB", "AB" and "ab" here, then as
    // the same three below.
    for (const QString& candidate : candidates) {
        if (const auto found = m_store.reminder(candidate))
            return *found;
    }
    for (const QString& candidate : candidates) {
        const QList<Reminder> shared = m_store.reminders(candidate);
        // Several reminders can carry the same shared id. Picking one could change or delete the
        // wrong reminder, so the job is refused and the caller is told to use the device id.
        if (shared.size() > 1) {
            throw ExecutorError(
                QStringLiteral("More than one reminder on this device has that id. List them again with reminders_list "
                               "and use the device id."),
                ErrorCode::invalidInput);
        }
        if (shared.size() == 1)
            return shared.front();
    }
    throw ExecutorError(
        QStringLiteral("No reminder with that id. List them again with reminders_list."), ErrorCode::notFound);
}

EventStore::List RemindersExecutor::listNamed(const QString& name) const
{
    const QList<List> all = m_store.lists();
    // All ids are compared before any title, so a list whose title happens to equal another list's
    // id cannot take its place.
    for (const List& list : all) {
        if (list.id == name)
            return list;
    }
    QStringList titles;
    for (const List& list : all) {
        // Case is ignored, and of several lists with the same title the first one wins.
        if (list.title.compare(name, Qt::CaseInsensitive) == 0)
            return list;
        // Collected for the error text: the loop reaches its end only when nothing matched, and by
        // then every title is in.
        titles << list.title;
    }
    throw ExecutorError(
        QStringLiteral("No Reminders list named “%1”. Lists: %2.").arg(name, titles.join(QStringLiteral(", "))),
        ErrorCode::notFound);
}

// Shared by create and update, and changes only the reminder in memory. The order matters: the
// whole-day setting is read before the due date changes, while alerts and repeat come last because
// they depend on the new one.
void RemindersExecutor::applyFields(const JSONObject& fields, Reminder& reminder) const
{
    const Args args(fields);
    // The presence of the key decides: a "notes" that gives no text clears the notes, and a
    // missing key leaves them.
    if (fields.contains(QStringLiteral("notes")))
        reminder.notes = args.string(QStringLiteral("notes"));
    if (const auto link = EventKitFields::url(fields))
        reminder.url = *link;
    if (const auto priority = PriorityWords::parse(argument(fields, QStringLiteral("priority"))))
        reminder.priority = *priority;
    // Taken once, from the due date as it was before this job's.
    const bool wholeDay = args.boolean(QStringLiteral("all_day")).value_or(reminder.due && !reminder.due->hour);

    const auto start = argument(fields, QStringLiteral("start"));
    // Null clears the start, a text sets it, and a missing key or any other value leaves it as it
    // was.
    if (start && start->isNull()) {
        reminder.start.reset();
    } else if (start && start->string()) {
        const auto moment = Args::parseDate(*start->string());
        if (!moment)
            throw ExecutorError(
                QStringLiteral("\"start\" must be a date like 2026-11-20 or 2026-11-20T09:00:00-06:00."),
                ErrorCode::invalidInput);
        // A start with a time still becomes a whole day when "all_day" is true, or when "all_day"
        // is missing and the old due date had no hour.
        reminder.start = componentsOf(*start->string(), *moment, wholeDay || start->string()->size() == 10);
    }

    // Read before the due date is handled, since that step touches the alarms only when the job
    // brings no alerts of its own.
    const auto alerts = AlertSpec::parseList(argument(fields, QStringLiteral("alerts")));
    const auto due = argument(fields, QStringLiteral("due"));
    if (due && due->isNull()) {
        reminder.due.reset();
        // Timed alarms have nothing to refer to once the due date is gone. Alerts given in the job
        // are set further down instead.
        if (!alerts)
            keepLocationAlarms(reminder);
    } else if (due && due->string()) {
        const auto moment = Args::parseDate(*due->string());
        if (!moment)
            throw ExecutorError(QStringLiteral("\"due\" must be a date like 2026-11-20 or 2026-11-20T18:45:00-06:00."),
                ErrorCode::invalidInput);
        // A date of 10 characters is a whole day even with "all_day" false. A text with a time is
        // taken as a whole day too if "all_day" is true, or if it is missing and the old due date
        // had no hour.
        const bool dueWholeDay = wholeDay || due->string()->size() == 10;
        reminder.due = componentsOf(*due->string(), *moment, dueWholeDay);
        if (!alerts && !dueWholeDay) {
            // A timed due date brings its alarm, in place of the timed ones it had.
            keepLocationAlarms(reminder);
            EventStore::Alarm alarm;
            alarm.absoluteDate = *moment;
            reminder.alarms << alarm;
        }
    } else if (args.boolean(QStringLiteral("all_day")) == true) {
        // Reached without a new due text: a due date of 2026-11-20 at 18:45 becomes the whole day
        // 2026-11-20, and an undated reminder stays undated.
        if (const auto moment = dueMoment(reminder))
            reminder.due = EventKitFields::components(*moment, true, std::nullopt);
    }

    if (alerts) {
        // An alert counted in minutes before needs a due date to count from. The check comes after
        // the due date was changed, so one set by this job is enough and one cleared by it no
        // longer counts.
        const bool before = std::any_of(alerts->begin(), alerts->end(),
            [](const AlertSpec& alert) { return std::holds_alternative<AlertSpec::Before>(alert.value); });
        if (before && !reminder.due)
            throw ExecutorError(QStringLiteral("An alert \"before_minutes\" needs a due date and time (\"due\")."),
                ErrorCode::invalidInput);
        EventKitFields::setAlerts(*alerts, reminder);
    }
    // Comes last so that it sees the final due date: a job may set "due" and the repeat together.
    EventKitFields::applyRepeat(fields, reminder, reminder.due.has_value(), anchorWords);
}

} // namespace tandrel
