#pragma once

#include "MacBridge/Framework/JobTracker.h"

#include <QObject>
#include <QString>

#include <map>

namespace tandrel {

// The agent actions running now, job id to the one-line description, for the menu bar and the
// overview.
class RunningJobs : public QObject, public JobTracker {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::map<QString, QString>& jobs() const { return m_jobs; }

    void started(const QString& jobId, const QString& line) override;
    void finished(const QString& jobId) override;

signals:
    void changed();

private:
    std::map<QString, QString> m_jobs;
};

} // namespace tandrel
