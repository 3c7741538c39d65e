#pragma once

#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "DeviceBridge/Services/AppleService.h"

#include <functional>
#include <memory>

namespace tandrel {

// Wraps the executor of an Apple service: while the service is off its capabilities are not
// announced and its jobs are refused; write kinds always need confirmation and are never
// remembered as always allowed.
class ServiceGate : public JobExecutor {
public:
    // Read afresh on every check, from any task; must not call into the registry.
    using IsOn = std::function<bool()>;
    // Brings what isOn reads up to date off the event loop (a file read on a worker), for an isOn
    // that answers from what was read last; a job's checks await it first.
    using Refresh = std::function<QCoro::Task<void>()>;

    ServiceGate(std::shared_ptr<JobExecutor> inner, AppleService service, IsOn isOn, Refresh refresh = {});

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<bool> mustConfirm(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;
    QCoro::Task<std::optional<QString>> alwaysAllowKey(const Job& job) override;

    AppleService service() const { return m_service; }
    const std::shared_ptr<JobExecutor>& inner() const { return m_inner; }

    // The refusal of a job that reaches run after the switch went off.
    static QString offText(AppleService service);
    // The refusal of precheck, which also says who can turn it on.
    static QString offPrecheckText(AppleService service);

private:
    std::shared_ptr<JobExecutor> m_inner;
    AppleService m_service;
    IsOn m_isOn;
    Refresh m_refresh;

    // Whether the service is on now, read up to date first.
    QCoro::Task<bool> isOnNow() const;
};

} // namespace tandrel
