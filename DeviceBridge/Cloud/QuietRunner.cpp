#include "DeviceBridge/Cloud/QuietRunner.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/JobResult.h"

#include <algorithm>
#include <exception>

namespace tandrel {

namespace {

bool handles(const JobExecutor& executor, const JobKind& kind)
{
    const auto kinds = executor.kinds();
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Runs one job; every failure becomes the failed answer.
QCoro::Task<JobResult> answer(std::shared_ptr<JobExecutor> executor, Job job)
{
    try {
        co_await executor->precheck(job);
        co_return JobResult::success(job.id, co_await executor->run(job));
    } catch (const ExecutorError& error) {
        co_return JobResult::failure(job.id, error.message(), error.code());
    } catch (const std::exception& error) {
        co_return JobResult::failure(job.id, QString::fromUtf8(error.what()), ErrorCode::failed);
    } catch (...) {
        co_return JobResult::failure(job.id, QStringLiteral("The job failed on this device."), ErrorCode::failed);
    }
}

} // namespace

QuietRunner::QuietRunner(DeviceAPI api, std::vector<std::shared_ptr<JobExecutor>> executors)
    : m_api(std::move(api))
    , m_executors(std::move(executors))
{
}

std::vector<JobKind> QuietRunner::kinds() const
{
    std::vector<JobKind> quiet;
    for (const JobKind& kind : readKinds) {
        if (executorFor(kind))
            quiet.push_back(kind);
    }
    return quiet;
}

std::shared_ptr<JobExecutor> QuietRunner::executorFor(const JobKind& kind) const
{
    const auto found = std::find_if(m_executors.begin(), m_executors.end(),
        [&](const auto& executor) { return handles(*executor, kind); });
    return found == m_executors.end() ? nullptr : *found;
}

QCoro::Task<int> QuietRunner::run() const
{
    // The task may outlive this runner: it works on its own copy.
    const QuietRunner self = *this;
    const std::vector<JobKind> kinds = self.kinds();
    if (kinds.empty())
        co_return 0;

    std::vector<Job> jobs;
    try {
        jobs = co_await self.m_api.jobs(WakePath::passivePush, kinds, true, std::nullopt);
    } catch (...) {
        co_return 0;
    }

    int posted = 0;
    for (const Job& job : jobs) {
        // The service may send other kinds; only the quiet ones run here.
        if (std::find(kinds.begin(), kinds.end(), job.kind) == kinds.end())
            continue;
        const auto executor = self.executorFor(job.kind);
        if (!executor)
            continue;
        const JobResult result = co_await answer(executor, job);
        try {
            co_await self.m_api.postResult(result);
            ++posted;
        } catch (...) {
            // Not retried and not stored: the job waits at the service for its next delivery.
        }
    }
    co_return posted;
}

} // namespace tandrel
