#include "MacBridge/Framework/Tracked.h"

#include "DeviceBridge/Model/KindCatalog.h"
#include "DeviceBridge/Services/ServiceGate.h"
#include "MacBridge/Framework/JobTracker.h"
#include "MacBridge/Gate/AgentControlGate.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tandrel {

namespace {

// The tracker belongs to the main thread, whichever thread the job runs on.
template <class Call> void onMainThread(Call call)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call));
}

} // namespace

Tracked::Tracked(std::shared_ptr<JobExecutor> inner, std::shared_ptr<JobTracker> tracker, AgentControlGate& gate)
    : m_inner(std::move(inner))
    , m_tracker(std::move(tracker))
    , m_gate(gate)
{
}

bool Tracked::isGated(const JobKind& kind)
{
    return KindCatalog::has(kind, KindCatalog::agentControl);
}

std::vector<JobKind> Tracked::kinds() const
{
    return m_inner->kinds();
}

QStringList Tracked::capabilities() const
{
    return m_inner->capabilities();
}

QCoro::Task<JSONValue> Tracked::run(const Job& job)
{
    if (!isGated(job.kind))
        co_return co_await runTracked(job);
    co_return co_await m_gate.run([this, &job] { return runTracked(job); });
}

QCoro::Task<JSONValue> Tracked::runTracked(const Job& job)
{
    if (!m_tracker)
        co_return co_await m_inner->run(job);
    std::optional<QString> line;
    if (auto* describing = dynamic_cast<MacDescribing*>(m_inner.get()))
        line = co_await describing->runningLine(job);
    if (!line)
        line = co_await m_inner->describe(job);
    onMainThread([tracker = m_tracker, id = job.id, line = *line] { tracker->started(id, line); });
    const auto finished = [tracker = m_tracker, id = job.id] {
        onMainThread([tracker, id] { tracker->finished(id); });
    };
    try {
        JSONValue result = co_await m_inner->run(job);
        finished();
        co_return result;
    } catch (...) {
        finished();
        throw;
    }
}

QCoro::Task<void> Tracked::precheck(const Job& job)
{
    if (isGated(job.kind))
        m_gate.check();
    co_await m_inner->precheck(job);
}

QCoro::Task<bool> Tracked::mustConfirm(const Job& job)
{
    co_return co_await m_inner->mustConfirm(job);
}

QCoro::Task<QString> Tracked::describe(const Job& job)
{
    co_return co_await m_inner->describe(job);
}

QCoro::Task<std::optional<QString>> Tracked::alwaysAllowKey(const Job& job)
{
    co_return co_await m_inner->alwaysAllowKey(job);
}

QCoro::Task<ApprovalDetail> Tracked::approvalDetail(const Job& job)
{
    // A service's gate words nothing itself: the executor behind it does.
    JobExecutor* described = m_inner.get();
    if (auto* gate = dynamic_cast<ServiceGate*>(described))
        described = gate->inner().get();
    if (auto* describing = dynamic_cast<MacDescribing*>(described))
        co_return co_await describing->approvalDetail(job);
    const QString detail = co_await m_inner->describe(job);
    co_return ApprovalDetail { detail, std::nullopt, {} };
}

} // namespace tandrel
