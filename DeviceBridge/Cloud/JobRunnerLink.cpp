#include "DeviceBridge/Cloud/JobRunnerLink.h"

namespace tandrel {

// Each call holds the runner until it ends, so a job in flight keeps the runner it started on.
QCoro::Task<> JobRunnerLink::handle(InboundMessage message)
{
    const std::shared_ptr<JobRunner> runner = m_runner;
    co_await runner->handle(std::move(message));
}

QCoro::Task<> JobRunnerLink::run(Job job)
{
    const std::shared_ptr<JobRunner> runner = m_runner;
    co_await runner->run(std::move(job));
}

QCoro::Task<> JobRunnerLink::replaceOffers(std::vector<PendingApproval> offers)
{
    m_runner->replaceOffers(offers);
    co_return;
}

} // namespace tandrel
