#pragma once

#include "DeviceBridge/Async/CancellationToken.h"
#include "DeviceBridge/Async/OneShot.h"
#include "DeviceBridge/Model/ApprovalChoice.h"
#include "DeviceBridge/Model/ClaimOutcome.h"
#include "DeviceBridge/Model/InboundMessage.h"
#include "DeviceBridge/Model/JobResult.h"
#include "DeviceBridge/Model/PendingApproval.h"
#include "DeviceBridge/Pipeline/ActivityItem.h"
#include "DeviceBridge/Pipeline/AlwaysAllowStore.h"
#include "DeviceBridge/Pipeline/ApprovalPolicy.h"
#include "DeviceBridge/Pipeline/Approver.h"
#include "DeviceBridge/Pipeline/DecisionPoster.h"
#include "DeviceBridge/Pipeline/ExecutorRegistry.h"
#include "DeviceBridge/Pipeline/JobLedger.h"
#include "DeviceBridge/Pipeline/ResultSink.h"
#include "DeviceBridge/Pipeline/ServiceSlots.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tandrel {

// Carries every job to one answer: claims it in the ledger (so it runs at most once), refuses an
// expired job or one no executor handles, lets the executor check it, asks the policy and, when
// asked to, the person; runs it, records the first answer, reports it to the app and sends it.
// Also keeps the decisions other devices made and the approvals offered to this device.
//
// Lives on the main thread. Its operations interleave only where they await, so several jobs are
// in flight at once; the ledger's claim keeps two deliveries of one job from both running it.
// Nothing fails towards the caller except decideOffered: every failure of a job becomes its answer.
class JobRunner {
public:
    using Clock = std::function<double()>;
    using Release = std::function<QCoro::Task<void>()>;
    using HoldAwake = std::function<QCoro::Task<Release>(QString jobId)>;
    using OffersCallback = std::function<void(const std::vector<PendingApproval>&)>;
    using ActivityCallback = std::function<void(const ActivityItem&)>;
    using ClaimFunction = std::function<QCoro::Task<ClaimOutcome>(QString jobId)>;

    // Only read: run again instead of being answered as stalled, and run when their "running" stage
    // cannot be stored.
    static const QSet<QString>& rerunnableKinds();
    static inline const QString closedText = QStringLiteral("Closed by the server.");
    static inline const QString nobodyApprovedText = QStringLiteral("Nobody approved this on a paired device.");
    static inline const QString expiredText = QStringLiteral("The job expired before this device could run it.");

    JobRunner(std::shared_ptr<ExecutorRegistry> registry, std::shared_ptr<ApprovalPolicy> policy,
              std::shared_ptr<AlwaysAllowStore> alwaysAllowed, std::shared_ptr<JobLedger> ledger,
              std::shared_ptr<Approver> approver, std::shared_ptr<ResultSink> sink,
              std::shared_ptr<DecisionPoster> poster, Clock nowMs,
              std::optional<double> liveStallAfterMs = std::nullopt, HoldAwake holdAwake = {});

    // Replaces both callbacks; an empty one clears it. Neither is called at once.
    void observe(OffersCallback offers, ActivityCallback activity);

    QCoro::Task<void> handle(InboundMessage message);

    // The offered approvals, earliest expiry first.
    void replaceOffers(const std::vector<PendingApproval>& offers);
    std::vector<PendingApproval> offers() const;

    QCoro::Task<void> run(Job job);
    // Deferred running: asks the service for the job first and runs the one it returns. Whether a job ran.
    QCoro::Task<bool> run(Job job, bool deferred, ClaimFunction claim);

    // Refused when the digest no longer matches the job (nothing is sent), or with the poster's error.
    QCoro::Task<void> decideOffered(PendingApproval pending, ApprovalChoice choice);
    QCoro::Task<ApprovalRequest> request(PendingApproval pending);

    // Whether a question is open for the job.
    bool isAsking(const QString& jobId) const { return m_prompts.contains(jobId); }

private:
    struct Prompt {
        CancellationToken token;
        OneShot<ApprovalAnswer> answer;
    };

    QCoro::Task<void> process(Job job);
    QCoro::Task<void> send(JobResult result);
    // None when the service closed the job.
    QCoro::Task<std::optional<JobResult>> outcome(Job job);
    QCoro::Task<std::optional<JobResult>> askAndRun(Job job, std::shared_ptr<JobExecutor> executor, bool mustConfirm,
                                                    std::optional<QString> key);
    QCoro::Task<ApprovalAnswer> ask(ApprovalRequest request);
    QCoro::Task<JobResult> execute(Job job, std::shared_ptr<JobExecutor> executor);
    void grant(const Job& job, const ApprovalAnswer& answer, const ApprovalRequest& request, const std::optional<QString>& key);
    void reportOffers();

    std::shared_ptr<ExecutorRegistry> m_registry;
    std::shared_ptr<ApprovalPolicy> m_policy;
    std::shared_ptr<JobLedger> m_ledger;
    std::shared_ptr<Approver> m_approver;
    std::shared_ptr<ResultSink> m_sink;
    std::shared_ptr<DecisionPoster> m_poster;
    std::shared_ptr<AlwaysAllowStore> m_alwaysAllowed;
    Clock m_now;
    std::optional<double> m_liveStallAfterMs;
    HoldAwake m_holdAwake;

    QHash<QString, Approval> m_decisions;
    QHash<QString, std::shared_ptr<Prompt>> m_prompts;
    // In arrival order, so offers with equal expiry keep it.
    std::vector<PendingApproval> m_offered;
    OffersCallback m_onOffersChanged;
    ActivityCallback m_onActivity;
    // Each executor is one service: a few of its jobs are checked or run at once.
    ServiceSlots m_slots;
};

} // namespace tandrel
