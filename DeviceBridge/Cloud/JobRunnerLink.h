#pragma once

#include "DeviceBridge/Cloud/LinkHandler.h"
#include "DeviceBridge/Pipeline/JobRunner.h"

#include <memory>

namespace tandrel {

// The job runner as the live link's receiver.
class JobRunnerLink : public LinkHandler {
public:
    explicit JobRunnerLink(std::shared_ptr<JobRunner> runner) : m_runner(std::move(runner)) { }

    QCoro::Task<> handle(InboundMessage message) override;
    QCoro::Task<> run(Job job) override;
    QCoro::Task<> replaceOffers(std::vector<PendingApproval> offers) override;

private:
    std::shared_ptr<JobRunner> m_runner;
};

} // namespace tandrel
