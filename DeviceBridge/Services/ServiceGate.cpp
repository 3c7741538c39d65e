#include "DeviceBridge/Services/ServiceGate.h"

#include "DeviceBridge/Model/ExecutorError.h"

namespace tandrel {

ServiceGate::ServiceGate(std::shared_ptr<JobExecutor> inner, AppleService service, IsOn isOn, Refresh refresh)
    : m_inner(std::move(inner))
    , m_service(service)
    , m_isOn(std::move(isOn))
    , m_refresh(std::move(refresh))
{
}

QCoro::Task<bool> ServiceGate::isOnNow() const
{
    if (m_refresh) {
        // Named, not a temporary of the co_await: GCC 12 destroys those twice.
        QCoro::Task<void> refreshing = m_refresh();
        co_await std::move(refreshing);
    }
    co_return m_isOn();
}

QString ServiceGate::offText(AppleService service)
{
    return AppleServices::title(service) + QStringLiteral(" is turned off in the Tandrel app on this device.");
}

QString ServiceGate::offPrecheckText(AppleService service)
{
    return offText(service) + QStringLiteral(" Only the user can turn it on there.");
}

std::vector<JobKind> ServiceGate::kinds() const
{
    return m_inner->kinds();
}

QStringList ServiceGate::capabilities() const
{
    return m_isOn() ? m_inner->capabilities() : QStringList {};
}

QCoro::Task<JSONValue> ServiceGate::run(const Job& job)
{
    QCoro::Task<bool> checking = isOnNow();
    if (!co_await std::move(checking))
        throw ExecutorError(offText(m_service), ErrorCode::blocked);
    co_return co_await m_inner->run(job);
}

QCoro::Task<void> ServiceGate::precheck(const Job& job)
{
    QCoro::Task<bool> checking = isOnNow();
    if (!co_await std::move(checking))
        throw ExecutorError(offPrecheckText(m_service), ErrorCode::blocked);
    co_await m_inner->precheck(job);
}

QCoro::Task<bool> ServiceGate::mustConfirm(const Job& job)
{
    if (AppleServices::changes(job.kind))
        co_return true;
    co_return co_await m_inner->mustConfirm(job);
}

QCoro::Task<QString> ServiceGate::describe(const Job& job)
{
    co_return co_await m_inner->describe(job);
}

QCoro::Task<std::optional<QString>> ServiceGate::alwaysAllowKey(const Job& job)
{
    if (AppleServices::changes(job.kind))
        co_return std::nullopt;
    co_return co_await m_inner->alwaysAllowKey(job);
}

} // namespace tandrel
