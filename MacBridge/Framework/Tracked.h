#pragma once

#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "MacBridge/Framework/MacDescribing.h"

#include <memory>

namespace tandrel {

class AgentControlGate;
class JobTracker;

// The wrapper in front of every Mac executor: shows each running job through the job tracker and,
// for the agent-control kinds, passes it through the agent-control gate first.
class Tracked : public JobExecutor, public MacDescribing {
public:
    Tracked(std::shared_ptr<JobExecutor> inner, std::shared_ptr<JobTracker> tracker, AgentControlGate& gate);

    // The kinds that act on other apps or on the Mac itself as the person would.
    static bool isGated(const JobKind& kind);

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    // The gate's pause and limit first, then the executor's own check.
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<bool> mustConfirm(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;
    QCoro::Task<std::optional<QString>> alwaysAllowKey(const Job& job) override;
    // The executor's own approval text; its one-line description when it has none.
    QCoro::Task<ApprovalDetail> approvalDetail(const Job& job) override;

    const std::shared_ptr<JobExecutor>& inner() const { return m_inner; }

private:
    QCoro::Task<JSONValue> runTracked(const Job& job);

    std::shared_ptr<JobExecutor> m_inner;
    std::shared_ptr<JobTracker> m_tracker;
    AgentControlGate& m_gate;
};

} // namespace tandrel
