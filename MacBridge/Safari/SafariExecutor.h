#pragma once

#include "DeviceBridge/Pipeline/JobExecutor.h"
#include "MacBridge/Framework/MacDescribing.h"
#include "MacKit/Safari/SafariAutoFillKind.h"
#include "MacKit/Safari/SafariControl.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace tandrel {

class ActionLogger;
class AlwaysAllowStore;

// The Safari jobs: listing and opening tabs, reading a page, acting on one of its elements, the
// agent's own page script and Safari's AutoFill sheets. A careful frame around SafariControl: the
// switches, the site guard, the snapshot rules, the approval on this Mac, the wording of approvals,
// and the pinning of a job to the site that was approved, checked again when it runs.
class SafariExecutor : public JobExecutor, public MacDescribing {
public:
    SafariExecutor(std::shared_ptr<SafariControl> control, std::shared_ptr<AlwaysAllowStore> alwaysAllowed,
        std::shared_ptr<ActionLogger> log);

    std::vector<JobKind> kinds() const override;
    QStringList capabilities() const override;
    QCoro::Task<JSONValue> run(const Job& job) override;
    // Also records the address of the page the job is about.
    QCoro::Task<void> precheck(const Job& job) override;
    QCoro::Task<bool> mustConfirm(const Job& job) override;
    // Also remembers that this Mac showed the job to the person.
    QCoro::Task<QString> describe(const Job& job) override;
    QCoro::Task<std::optional<QString>> alwaysAllowKey(const Job& job) override;
    QCoro::Task<ApprovalDetail> approvalDetail(const Job& job) override;
    // The text of describe, without counting as shown.
    QCoro::Task<std::optional<QString>> runningLine(const Job& job) override;

    // A window or tab number of the tab list: a whole JSON number from 1 to the largest 64-bit
    // integer; ExecutorError otherwise.
    static qint64 tabNumber(const Job& job, const QString& name);
    static SafariAutoFillKind autoFillKind(const Job& job);
    static SafariAction safariAction(const Job& job);

private:
    // The address of the job's tab, which the site guard must allow.
    QCoro::Task<QString> allowedTabURL(const Job& job);
    QCoro::Task<void> checkTarget(const Job& job);
    QString text(const Job& job);
    std::optional<QString> approvedURL(const Job& job);
    void forget(const Job& job);
    std::optional<SafariElement> storedElement(const Job& job) const;
    QCoro::Task<JSONValue> perform(const Job& job, QString site);

    std::shared_ptr<SafariControl> m_control;
    std::shared_ptr<AlwaysAllowStore> m_alwaysAllowed;
    std::shared_ptr<ActionLogger> m_log;
    std::mutex m_lock; // guards m_shown and m_urls, for single reads, insertions and removals
    std::set<QString> m_shown;
    std::map<QString, QString> m_urls; // the page address each job's last check recorded
};

} // namespace tandrel
