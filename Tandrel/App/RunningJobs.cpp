#include "Tandrel/App/RunningJobs.h"

namespace tandrel {

void RunningJobs::started(const QString& jobId, const QString& line)
{
    m_jobs[jobId] = line;
    emit changed();
}

void RunningJobs::finished(const QString& jobId)
{
    if (m_jobs.erase(jobId))
        emit changed();
}

} // namespace tandrel
