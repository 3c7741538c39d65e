#pragma once

#include "DeviceBridge/Calendar/WriteTarget.h"
#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "Platform/EventStore.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tandrel {

// The executor of the "calendar." jobs: the person's calendars and events in the platform's event
// store, read afresh by every job on a worker thread, since a store call may parse or write the whole
// file. The service gate in front of it decides whether the kinds are offered and marks the writing
// ones.
class CalendarExecutor : public JobExecutor {
public:
    using Event = EventStore::Event;
    using Calendar = EventStore::Calendar;

    // Over the store of this process.
    CalendarExecutor();
    explicit CalendarExecutor(EventStore store);

    // Whether this process has full access to events, as the store last read its file: the call reads
    // no file, so it may come from the event loop, and a worker's read brings it up to date. Before the
    // first read, and while the file can't be read, it counts as granted: the job then says why not.
    static bool isAuthorized();
    // Asks for full access; false when it was refused or the store failed.
    QCoro::Task<bool> requestAccess();

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<bool> mustConfirm(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;
    QCoro::Task<std::optional<QString>> alwaysAllowKey(const Job& job) override;

    // Records.
    JSONValue eventRecord(const Event& event) const;
    JSONValue calendarRecord(const Calendar& calendar, const std::optional<Calendar>& defaultCalendar) const;
    JSONValue fullCalendarRecord(const Calendar& calendar, bool isDefault) const;
    // "#FF0000", or none without a colour.
    static std::optional<QString> hexColor(const std::optional<EventStore::Color>& color);

    // Lookups; refusals are ExecutorErrors.
    Event findEvent(const QString& id, const std::optional<QDateTime>& occurrence) const;
    static bool isSameOccurrence(const Event& candidate, const Event& event, const QDateTime& occurrence);
    Calendar calendarNamed(const QString& name) const;
    QList<WriteTarget::Option> calendarOptions() const;
    // Earliest first; equal starts keep their order.
    static void sortByStart(QList<Event>& events);

    // Writes the job's event fields onto the unsaved event; the first bad argument is an
    // ExecutorError, with the fields before it left applied.
    void applyFields(const JSONObject& args, Event& event, bool isNew) const;

private:
    // The jobs' work, on a worker: over a copy of the executor, which holds only the store's handle.
    QString description(const Job& job) const;
    JSONValue perform(const Job& job) const;
    JSONValue calendars() const;
    JSONValue list(const Job& job) const;
    JSONValue create(const Job& job) const;
    JSONValue update(const Job& job) const;
    JSONValue remove(const Job& job) const;
    JSONValue createCalendar(const Job& job) const;

    EventStore m_store;
};

} // namespace tandrel
