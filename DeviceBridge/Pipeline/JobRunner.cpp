#include "DeviceBridge/Pipeline/JobRunner.h"

#include "DeviceBridge/Model/ActionDigest.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "DeviceBridge/Model/KindCatalog.h"
#include "DeviceBridge/Wording/ActionText.h"
#include "DeviceBridge/Wording/AllowWording.h"

#include <QtGlobal>

#include <algorithm>

namespace tandrel {

namespace {

const QString unknownError = QStringLiteral("unknown error");

// The text a failure shows: its description, or "unknown error" for a thrown value without one.
QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const BridgeError& bridge) {
        return bridge.description().isEmpty() ? unknownError : bridge.description();
    } catch (const std::exception& failure) {
        const QString text = QString::fromUtf8(failure.what());
        return text.isEmpty() ? unknownError : text;
    } catch (...) {
        return unknownError;
    }
}

// The answer to a failed executor call: an ExecutorError speaks for itself, anything else is put
// in the runner's own words.
JobResult failureOf(const QString& jobId, const std::exception_ptr& error, const QString& otherwise)
{
    try {
        std::rethrow_exception(error);
    } catch (const ExecutorError& executorError) {
        return JobResult::failure(jobId, executorError.message(), executorError.code());
    } catch (...) {
        return JobResult::failure(jobId, otherwise + describe(error), ErrorCode::failed);
    }
}

// How the service answered a reported approval.
enum class Reported { accepted, alreadyDecided, closed, otherFailure };

Reported reportedOutcome(const std::exception_ptr& error)
{
    if (!error)
        return Reported::accepted;
    try {
        std::rethrow_exception(error);
    } catch (const BridgeError& bridge) {
        if (bridge.kind() == BridgeError::Kind::http && bridge.code()) {
            if (*bridge.code() == u"already_decided")
                return Reported::alreadyDecided;
            if (*bridge.code() == u"job_closed" || *bridge.code() == u"stale_action")
                return Reported::closed;
        }
    } catch (...) {
        // Any other failure is an ordinary one.
    }
    return Reported::otherFailure;
}

QCoro::Task<void> askApprover(std::shared_ptr<Approver> approver, ApprovalRequest request,
                              CancellationToken token, OneShot<ApprovalAnswer> answer)
{
    ApprovalAnswer given = ApprovalAnswer::cancelled();
    try {
        given = co_await approver->ask(std::move(request), token);
    } catch (...) {
        // An approver that fails gave no answer.
    }
    answer.resume(given);
}

} // namespace

const QSet<QString>& JobRunner::rerunnableKinds()
{
    static const QSet<QString> kinds = KindCatalog::texts(KindCatalog::mayRerun);
    return kinds;
}

JobRunner::JobRunner(std::shared_ptr<ExecutorRegistry> registry, std::shared_ptr<ApprovalPolicy> policy,
                     std::shared_ptr<AlwaysAllowStore> alwaysAllowed, std::shared_ptr<JobLedger> ledger,
                     std::shared_ptr<Approver> approver, std::shared_ptr<ResultSink> sink,
                     std::shared_ptr<DecisionPoster> poster, Clock nowMs, std::optional<double> liveStallAfterMs,
                     HoldAwake holdAwake)
    : m_registry(std::move(registry))
    , m_policy(std::move(policy))
    , m_ledger(std::move(ledger))
    , m_approver(std::move(approver))
    , m_sink(std::move(sink))
    , m_poster(std::move(poster))
    , m_alwaysAllowed(std::move(alwaysAllowed))
    , m_now(std::move(nowMs))
    , m_liveStallAfterMs(liveStallAfterMs)
    , m_holdAwake(std::move(holdAwake))
{
}

void JobRunner::observe(OffersCallback offers, ActivityCallback activity)
{
    m_onOffersChanged = std::move(offers);
    m_onActivity = std::move(activity);
}

QCoro::Task<void> JobRunner::handle(InboundMessage message)
{
    if (const auto* job = message.as<Job>()) {
        co_await run(*job);
    } else if (const auto* pending = message.as<PendingApproval>()) {
        if (pending->job.expiresAt > m_now()) {
            const auto same = std::find_if(m_offered.begin(), m_offered.end(),
                                           [&](const PendingApproval& offer) { return offer.id() == pending->id(); });
            if (same != m_offered.end())
                *same = *pending;
            else
                m_offered.push_back(*pending);
            reportOffers();
        }
    } else if (const auto* decision = message.as<InboundMessage::Decision>()) {
        if (decision->approval)
            m_decisions.insert(decision->jobId, *decision->approval);
        std::erase_if(m_offered, [&](const PendingApproval& offer) { return offer.id() == decision->jobId; });
        reportOffers();
        if (const auto prompt = m_prompts.value(decision->jobId))
            prompt->token.cancel();
    } else if (const auto* lost = message.as<InboundMessage::Lost>()) {
        if (const auto prompt = m_prompts.value(lost->jobId))
            prompt->token.cancel();
    }
}

void JobRunner::replaceOffers(const std::vector<PendingApproval>& offers)
{
    const double now = m_now();
    std::vector<PendingApproval> kept;
    QSet<QString> seen;
    for (const PendingApproval& offer : offers) {
        if (offer.job.expiresAt > now && !seen.contains(offer.id())) {
            seen.insert(offer.id());
            kept.push_back(offer);
        }
    }
    m_offered = std::move(kept);
    reportOffers();
}

std::vector<PendingApproval> JobRunner::offers() const
{
    std::vector<PendingApproval> sorted = m_offered;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PendingApproval& a, const PendingApproval& b) {
        return a.job.expiresAt < b.job.expiresAt;
    });
    return sorted;
}

void JobRunner::reportOffers()
{
    if (m_onOffersChanged)
        m_onOffersChanged(offers());
}

QCoro::Task<void> JobRunner::run(Job job)
{
    // A job waiting for the person never counts as stalled.
    const std::optional<double> liveStall = m_prompts.contains(job.id) ? std::nullopt : m_liveStallAfterMs;
    const JobLedger::Claim claim = m_ledger->claim(job.id, m_now(), job.expiresAt, liveStall);
    switch (claim.kind) {
    case JobLedger::Claim::Kind::answered:
        co_await send(*claim.answer);
        co_return;
    case JobLedger::Claim::Kind::inProgress:
        co_return;
    case JobLedger::Claim::Kind::stalled:
        if (!rerunnableKinds().contains(job.kind.rawValue)) {
            const JobResult stalled = JobResult::stalled(job.id, m_ledger->stage(job.id));
            co_await send(m_ledger->finish(stalled, job.expiresAt));
            co_return;
        }
        m_ledger->rerun(job.id, m_now());
        break;
    case JobLedger::Claim::Kind::run:
        break;
    }
    Release release;
    if (m_holdAwake) {
        try {
            release = co_await m_holdAwake(job.id);
        } catch (...) {
            // A job runs whether or not the machine could be kept awake for it.
        }
    }
    co_await process(std::move(job));
    if (release) {
        try {
            co_await release();
        } catch (...) {
            // The answer does not depend on the hold, so a failed release is dropped.
        }
    }
}

QCoro::Task<bool> JobRunner::run(Job job, bool deferred, ClaimFunction claim)
{
    if (!deferred) {
        co_await run(std::move(job));
        co_return true;
    }
    Release release;
    if (m_holdAwake) {
        try {
            release = co_await m_holdAwake(job.id);
        } catch (...) {
            // A job runs whether or not the machine could be kept awake for it.
        }
    }
    ClaimOutcome outcome = ClaimOutcome::unreachable();
    try {
        outcome = co_await claim(job.id);
    } catch (...) {
        // A claim that fails outright is no answer: the job waits at the service for its next delivery.
    }
    const bool claimed = outcome.outcome == ClaimOutcome::Case::claimed && outcome.job;
    if (claimed)
        co_await run(*outcome.job); // the job as the service returned it
    if (release) {
        try {
            co_await release();
        } catch (...) {
            // The answer does not depend on the hold, so a failed release is dropped.
        }
    }
    co_return claimed;
}

QCoro::Task<void> JobRunner::process(Job job)
{
    if (!job.approval && m_decisions.contains(job.id))
        job.approval = m_decisions.value(job.id);
    const std::optional<JobResult> result = co_await outcome(job);
    if (!result) {
        m_ledger->finish(JobResult { job.id, false, std::nullopt, closedText, toWire(ErrorCode::cancelled) }, job.expiresAt);
        co_return;
    }
    const JobResult answer = m_ledger->finish(*result, job.expiresAt);
    if (!job.quiet.value_or(false) && m_onActivity)
        m_onActivity(ActivityItem { job, answer, m_now() });
    co_await send(answer);
}

QCoro::Task<void> JobRunner::send(JobResult result)
{
    std::exception_ptr error;
    try {
        co_await m_sink->send(result);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // The id and the text come from outside: they are arguments, never the format.
        qWarning("Tandrel: the answer to job %s was not sent (%s); it is kept and sent again on the next delivery.",
                 qUtf8Printable(result.jobId), qUtf8Printable(describe(error)));
    }
}

QCoro::Task<std::optional<JobResult>> JobRunner::outcome(Job job)
{
    if (m_now() >= job.expiresAt)
        co_return JobResult::failure(job.id, expiredText, ErrorCode::timeout);
    const std::shared_ptr<JobExecutor> executor = m_registry->executor(job.kind);
    if (!executor)
        co_return JobResult::failure(job.id, QStringLiteral("This device cannot do “%1”.").arg(job.kind.rawValue), ErrorCode::unsupported);

    std::exception_ptr refusal;
    bool mustConfirm = false;
    std::optional<QString> key;
    try {
        QCoro::Task<ServiceSlots::Slot> taking = m_slots.take(executor.get());
        const ServiceSlots::Slot slot = co_await std::move(taking);
        co_await executor->precheck(job);
        mustConfirm = co_await executor->mustConfirm(job);
        key = co_await executor->alwaysAllowKey(job);
    } catch (...) {
        refusal = std::current_exception();
    }
    if (refusal)
        co_return failureOf(job.id, refusal, QStringLiteral("The device refused: "));

    switch (m_policy->verdict(job, mustConfirm, key)) {
    case ApprovalVerdict::declined:
        co_return JobResult::failure(job.id, JobResult::declinedText, ErrorCode::denied);
    case ApprovalVerdict::run:
        co_return co_await execute(std::move(job), executor);
    case ApprovalVerdict::ask:
        break;
    }
    co_return co_await askAndRun(std::move(job), executor, mustConfirm, key);
}

QCoro::Task<std::optional<JobResult>> JobRunner::askAndRun(
    Job job, std::shared_ptr<JobExecutor> executor, bool mustConfirm, std::optional<QString> key)
{
    const bool held = job.isHeld();
    const ApprovalRule rule = m_policy->rule(job.kind);
    ApprovalRequest request;
    request.job = job;
    request.allowFor = held ? std::nullopt : rule.allowWindow;
    std::exception_ptr describeError;
    try {
        request.text = co_await executor->describe(job);
    } catch (...) {
        describeError = std::current_exception();
    }
    if (describeError)
        co_return failureOf(job.id, describeError, QStringLiteral("The device refused: "));
    request.digest = ActionDigest::compute(job);
    request.offerAlwaysAllow = !held && (rule.allowsAlwaysAllow || rule.allowWindow) && !mustConfirm && key;
    request.runsElsewhere = false;
    if (request.allowFor)
        request.allowLabel = AllowWording::label(job.kind);

    m_ledger->setStage(job.id, JobStage::waitingForTap); // asked all the same when it cannot be stored
    const ApprovalAnswer answer = co_await ask(request);

    const auto declined = [&job] { return JobResult::failure(job.id, JobResult::declinedText, ErrorCode::denied); };
    switch (answer.kind) {
    case ApprovalAnswer::Kind::decline:
        if (job.needsConfirm) {
            try {
                co_await m_poster->decide(job.id, request.digest, ApprovalChoice::decline);
            } catch (...) {
                // Declined here all the same; the answer below tells the service so.
            }
        }
        co_return declined();
    case ApprovalAnswer::Kind::cancelled: {
        const auto decision = m_decisions.constFind(job.id);
        if (decision == m_decisions.constEnd())
            co_return JobResult::failure(job.id, nobodyApprovedText, ErrorCode::timeout);
        if (decision->decision != Approval::Decision::approved)
            co_return declined();
        co_return co_await execute(std::move(job), executor);
    }
    case ApprovalAnswer::Kind::noApprovalScreen:
        co_return JobResult::failure(job.id, JobResult::noApprovalScreenText, ErrorCode::unsupported);
    case ApprovalAnswer::Kind::approve:
        break;
    }

    if (job.needsConfirm) {
        std::exception_ptr error;
        try {
            co_await m_poster->decide(job.id, request.digest, ApprovalChoice::approve);
        } catch (...) {
            error = std::current_exception();
        }
        switch (reportedOutcome(error)) {
        case Reported::closed:
            co_return std::nullopt;
        case Reported::alreadyDecided: {
            // Resolved from what other devices reported while this one waited.
            const auto decision = m_decisions.constFind(job.id);
            if (decision == m_decisions.constEnd() || decision->decision != Approval::Decision::approved)
                co_return declined();
            break;
        }
        case Reported::accepted:
        case Reported::otherFailure:
            break;
        }
    }
    grant(job, answer, request, key);
    co_return co_await execute(std::move(job), executor);
}

QCoro::Task<ApprovalAnswer> JobRunner::ask(ApprovalRequest request)
{
    const QString jobId = request.job.id;
    auto prompt = std::make_shared<Prompt>();
    m_prompts.insert(jobId, prompt);
    askApprover(m_approver, std::move(request), prompt->token, prompt->answer);
    const std::optional<ApprovalAnswer> answer = co_await prompt->answer.wait(prompt->token);
    if (m_prompts.value(jobId) == prompt)
        m_prompts.remove(jobId);
    co_return answer.value_or(ApprovalAnswer::cancelled());
}

void JobRunner::grant(const Job& job, const ApprovalAnswer& answer, const ApprovalRequest& request,
                      const std::optional<QString>& key)
{
    if (!answer.alwaysAllow || !request.offerAlwaysAllow || !key)
        return;
    if (request.allowFor)
        m_policy->allowForAWhile(job.kind, *key);
    else
        m_alwaysAllowed->add(job.kind, *key);
}

QCoro::Task<JobResult> JobRunner::execute(Job job, std::shared_ptr<JobExecutor> executor)
{
    QCoro::Task<ServiceSlots::Slot> taking = m_slots.take(executor.get());
    const ServiceSlots::Slot slot = co_await std::move(taking);
    if (!m_ledger->setStage(job.id, JobStage::running) && !rerunnableKinds().contains(job.kind.rawValue))
        co_return JobResult::failure(job.id, JobResult::unrecordedText, ErrorCode::failed);
    std::exception_ptr error;
    try {
        const JSONValue value = co_await executor->run(job);
        co_return JobResult::success(job.id, value);
    } catch (...) {
        error = std::current_exception();
    }
    co_return failureOf(job.id, error, QStringLiteral("The device could not do it: "));
}

QCoro::Task<void> JobRunner::decideOffered(PendingApproval pending, ApprovalChoice choice)
{
    if (ActionDigest::compute(pending.job) != pending.digest)
        throw BridgeError::http(409, QStringLiteral("The action shown is not the action waiting. Refresh and look again."),
                                QStringLiteral("stale_action"));
    co_await m_poster->decide(pending.id(), pending.digest, choice);
    // Withdrawn meanwhile, perhaps: remove it only if it is still there, and report the list as it is.
    std::erase_if(m_offered, [&](const PendingApproval& offer) { return offer.id() == pending.id(); });
    reportOffers();
}

QCoro::Task<ApprovalRequest> JobRunner::request(PendingApproval pending)
{
    ApprovalRequest request;
    request.job = pending.job;
    request.digest = pending.digest;
    request.runsElsewhere = true;
    QString text = ActionText::generic(pending.job);
    if (const auto executor = m_registry->executor(pending.job.kind)) {
        try {
            text = co_await executor->describe(pending.job);
        } catch (...) {
            // The generic line stands in for the executor's own.
        }
    }
    request.text = text;
    co_return request;
}

} // namespace tandrel
