#pragma once

#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "Platform/EventStore.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tandrel {

// The executor of the "reminders." jobs: the person's reminder lists and reminders in the platform's
// event store, read afresh by every job on worker threads, since a store call may parse or write the
// whole file. The service gate in front of it decides whether the kinds are offered and marks the
// writing ones.
class RemindersExecutor : public JobExecutor {
public:
    using Reminder = EventStore::Reminder;
    using List = EventStore::List;

    // Over the store of this process.
    RemindersExecutor();
    explicit RemindersExecutor(EventStore store);

    // Whether this process has full access to reminders, as the store last read its file (as
    // CalendarExecutor::isAuthorized says for events).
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

    // The incomplete or the completed reminders of the lists, as the store delivers them.
    QCoro::Task<QList<Reminder>> fetch(QStringList lists, bool completed) const;
    // Earliest due first, undated last; equal keys keep their order.
    static void sortByDue(QList<Reminder>& reminders);

    JSONValue reminderRecord(const Reminder& reminder) const;
    // Refusals are ExecutorErrors.
    Reminder findReminder(const QString& id) const;
    List listNamed(const QString& name) const;

    // Writes the job's reminder fields onto the unsaved reminder; the first bad argument is an
    // ExecutorError.
    void applyFields(const JSONObject& args, Reminder& reminder) const;

private:
    // The jobs' work, on a worker: over a copy of the executor, which holds only the store's handle.
    QString description(const Job& job) const;
    QCoro::Task<JSONValue> lists() const;
    QCoro::Task<JSONValue> list(Job job) const;
    // The fetched reminders filtered, sorted and cut as the job asks.
    static JSONValue listed(QList<Reminder> found, const QList<List>& all, const Job& job);
    JSONValue create(const Job& job) const;
    JSONValue update(const Job& job) const;
    JSONValue complete(const Job& job) const;
    JSONValue remove(const Job& job) const;

    EventStore m_store;
};

} // namespace tandrel
