/*
 * Turns failed job results into log entries, composing the line on the caller's thread and queuing
 * the write to the application object's thread.
 */
#include "DeviceBridge/Pipeline/FailedJobActivity.h"

#include "DeviceBridge/Wording/JobWords.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tandrel::FailedJobActivity {

JobRunner::ActivityCallback reporter(std::weak_ptr<ActivitySink> activity)
{
    return [activity](const ActivityItem& item) {
        if (item.result.ok || !item.result.error)
            return;
        // A decline is recognised by its exact error text.
        const auto kind = *item.result.error == JobResult::declinedText ? ActivitySink::Kind::declined : ActivitySink::Kind::failed;
        const QString line = JobWords::line(item.job.kind, *item.result.error);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [activity, kind, line] {
            // Locked only when the queued call runs, so a pending entry does not keep the log
            // alive.
            if (const auto log = activity.lock())
                log->add(kind, line);
        }, Qt::QueuedConnection);
    };
}

} // namespace tandrel::FailedJobActivity
