#pragma once

#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/JobExecutor.h"

#include <functional>
#include <memory>

namespace tandrel {

// Stands in front of the iPhone's Health store executor: while Health is off it hides the
// capability and refuses every job; it asks by the Health rule, describes every job itself and never
// offers "always allow".
class HealthGate : public JobExecutor {
public:
    // Read afresh at every call, from any thread.
    using Flag = std::function<bool()>;

    static inline const QString offText
        = QStringLiteral("Apple Health is turned off in the Tandrel app on this iPhone.");
    static inline const QString offPrecheckText = QStringLiteral(
        "Apple Health is turned off in the Tandrel app on this iPhone. Only the user can turn it on there.");

    HealthGate(std::shared_ptr<JobExecutor> inner, Flag isOn, Flag alwaysAllowReads);

    // Every Health kind asks by its own rule, however the job arrives, and none is ever always allowed.
    static void install(ApprovalPolicy& policy);

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<bool> mustConfirm(const Job& job) override;
    QCoro::Task<QString> describe(const Job& job) override;
    QCoro::Task<std::optional<QString>> alwaysAllowKey(const Job& job) override;

private:
    std::shared_ptr<JobExecutor> m_inner;
    Flag m_isOn;
    Flag m_alwaysAllowReads;
};

} // namespace tandrel
