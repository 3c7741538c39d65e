/*
 * Stands in front of another executor and lets Health jobs through only while Health is switched
 * on. Both flags are functions called anew for each request, so a changed setting applies to the
 * next one. Running, prechecking and any remaining question about consent go on to the inner
 * executor, while the description comes from HealthText.
 */
#include "DeviceBridge/Health/HealthGate.h"

#include "DeviceBridge/Health/Health.h"
#include "DeviceBridge/Health/HealthText.h"
#include "DeviceBridge/Model/ExecutorError.h"

namespace tandrel {

HealthGate::HealthGate(std::shared_ptr<JobExecutor> inner, Flag isOn, Flag alwaysAllowReads)
    : m_inner(std::move(inner))
    , m_isOn(std::move(isOn))
    , m_alwaysAllowReads(std::move(alwaysAllowReads))
{
}

void HealthGate::install(ApprovalPolicy& policy)
{
    for (const JobKind& kind : Health::allKinds()) {
        // True for healthRecords and healthCreate, false for healthSamples and the guide: the same
        // two sets that make Health::asks ignore the setting.
        const bool alwaysAsk = Health::writeKinds().contains(kind) || Health::clinicalReadKinds().contains(kind);
        policy.setRule({ alwaysAsk, false, std::nullopt }, kind);
    }
}

std::vector<JobKind> HealthGate::kinds() const
{
    // Jobs keep reaching the gate while Health is off, so that it can refuse them.
    return m_inner->kinds();
}

QStringList HealthGate::capabilities() const
{
    return m_isOn() ? m_inner->capabilities() : QStringList {};
}

QCoro::Task<JSONValue> HealthGate::run(const Job& job)
{
    if (!m_isOn())
        throw ExecutorError(offText, ErrorCode::failed);
    co_return co_await m_inner->run(job);
}

QCoro::Task<void> HealthGate::precheck(const Job& job)
{
    if (!m_isOn())
        throw ExecutorError(offPrecheckText, ErrorCode::failed);
    co_await m_inner->precheck(job);
}

// The Health rule can only add a question. When it asks for none, the inner executor still
// decides, even for healthTypes.
QCoro::Task<bool> HealthGate::mustConfirm(const Job& job)
{
    if (Health::asks(job.kind, m_alwaysAllowReads()))
        co_return true;
    co_return co_await m_inner->mustConfirm(job);
}

QCoro::Task<QString> HealthGate::describe(const Job& job)
{
    co_return HealthText::describe(job);
}

// No job gets a key, whatever its kind, and the inner executor isn't consulted.
QCoro::Task<std::optional<QString>> HealthGate::alwaysAllowKey(const Job&)
{
    co_return std::nullopt;
}

} // namespace tandrel
