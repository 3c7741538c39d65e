#pragma once

#include "DeviceBridge/Async/CancellationToken.h"
#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "MacBridge/Framework/MacDescribing.h"
#include "MacKit/AppControl/UIControl.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace tandrel {

class ActionLogger;
class AlwaysAllowStore;

// The app-control jobs: reading another app's window, acting on one of its elements, a picture of
// the window and a short multi-step session. A careful frame around UIControl: it decides whether a
// job may run at all (the switch, the permission, the app, the guard, the person's approval on this
// Mac), words the approvals and leaves one activity line per finished action.
class AppControlExecutor : public JobExecutor, public MacDescribing {
public:
    // The stop token a session takes when it starts: the person's stop cancels it.
    using StopToken = std::function<CancellationToken()>;

    AppControlExecutor(std::shared_ptr<UIControl> control, std::shared_ptr<AlwaysAllowStore> alwaysAllowed,
        std::optional<QString> ownBundleId, std::shared_ptr<ActionLogger> log, StopToken stopToken,
        UIControl::Clock now = systemClock);

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<bool> mustConfirm(const Job& job) override;
    // Also remembers that this Mac showed the job to the person.
    QCoro::Task<QString> describe(const Job& job) override;
    // The same words, without that record: a running job's line is not an approval here.
    QCoro::Task<std::optional<QString>> runningLine(const Job& job) override;
    QCoro::Task<std::optional<QString>> alwaysAllowKey(const Job& job) override;
    QCoro::Task<ApprovalDetail> approvalDetail(const Job& job) override;

    // The app an always-allow decision names: its bundle identifier, else its name.
    static QString appKey(const UIApp& app);
    // The "action" argument; ExecutorError (failed) naming the eight actions otherwise.
    static UIAction action(const Job& job);
    // The "steps" argument parsed; ExecutorError (invalid input) otherwise.
    static std::vector<UIStep> steps(const Job& job);
    static double systemClock();

private:
    UIGuard guard() const { return UIGuard(m_ownBundleId); }
    QString text(const Job& job) const;
    QCoro::Task<UIApp> resolve(const Job& job) const;
    QCoro::Task<bool> isBrowser(const Job& job) const;
    QCoro::Task<JSONValue> perform(const Job& job, UIApp app, std::optional<bool> mustAsk);

    std::shared_ptr<UIControl> m_control;
    std::shared_ptr<AlwaysAllowStore> m_alwaysAllowed;
    std::optional<QString> m_ownBundleId;
    std::shared_ptr<ActionLogger> m_log;
    StopToken m_stopToken;
    UIControl::Clock m_now;
    std::mutex m_lock; // guards m_shown, for single insertions and removals
    std::set<QString> m_shown;
};

} // namespace tandrel
