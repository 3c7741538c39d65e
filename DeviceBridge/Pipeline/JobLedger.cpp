#include "DeviceBridge/Pipeline/JobLedger.h"

#include "DeviceBridge/Pipeline/MemoryLedgerStorage.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tandrel {

double JobLedger::systemNowMs()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

JobLedger::JobLedger(std::shared_ptr<LedgerStorage> storage, Clock nowMs)
    : m_storage(storage ? std::move(storage) : std::make_shared<MemoryLedgerStorage>())
    , m_now(std::move(nowMs))
{
    if (const auto reason = m_storage->cannotWrite())
        said(*reason);
    // Unreadable marks start empty; the storage has set the damaged records aside and said so.
    try {
        m_marks = m_storage->loadMarks();
    } catch (...) {
        // Starts without the marks, likewise.
    }
    pruneKept();
}

JobLedger::Claim JobLedger::claim(
    const QString& jobId, double nowMs, std::optional<double> expiresAt, std::optional<double> liveStallAfterMs)
{
    std::optional<JobResult> answer;
    try {
        answer = recorded(jobId);
    } catch (...) {
        // Whether it was answered cannot be told: running it might run it twice.
        saidFailure();
        return Claim::inProgress();
    }
    if (answer)
        return Claim::answered(*answer);
    if (const auto mark = m_marks.constFind(jobId); mark != m_marks.constEnd()) {
        const double age = nowMs - mark->startedAt;
        if (m_liveHere.contains(jobId))
            return liveStallAfterMs && age >= *liveStallAfterMs ? Claim::stalled() : Claim::inProgress();
        // A mark from before this start is not running here, even when the clock was set back since.
        return age < 0 || age >= stallAfterMs ? Claim::stalled() : Claim::inProgress();
    }
    m_marks.insert(jobId, Mark { nowMs, expiresAt.value_or(nowMs + defaultLifeMs), toWire(JobStage::taken) });
    m_liveHere.insert(jobId);
    storeMark(jobId);
    return Claim::run();
}

void JobLedger::rerun(const QString& jobId, double nowMs)
{
    const auto earlier = m_marks.constFind(jobId);
    const double expiresAt = earlier != m_marks.constEnd() ? earlier->expiresAt : nowMs + defaultLifeMs;
    m_marks.insert(jobId, Mark { nowMs, expiresAt, toWire(JobStage::taken) });
    m_liveHere.insert(jobId);
    storeMark(jobId);
}

bool JobLedger::setStage(const QString& jobId, JobStage stage)
{
    const auto mark = m_marks.find(jobId);
    if (mark == m_marks.end())
        return false;
    mark->stage = toWire(stage);
    return storeMark(jobId);
}

std::optional<JobStage> JobLedger::stage(const QString& jobId) const
{
    const auto mark = m_marks.constFind(jobId);
    if (mark == m_marks.constEnd() || !mark->stage)
        return std::nullopt;
    return fromWire<JobStage>(*mark->stage);
}

JobResult JobLedger::finish(const JobResult& result, double expiresAt)
{
    const QString& jobId = result.jobId;
    m_liveHere.remove(jobId);
    storeUnstored();
    // The answer is stored before the mark goes: a crash between the two, or an answer that cannot
    // be stored, leaves the mark, so the job is answered as stalled and never run twice.
    JobResult answer = result;
    if (const auto unstored = m_unstored.constFind(jobId); unstored != m_unstored.constEnd()) {
        answer = unstored->result;
    } else {
        try {
            answer = m_storage->recordAnswer(jobId, Entry { result, expiresAt });
            m_marks.remove(jobId);
        } catch (...) {
            saidFailure();
            m_unstored.insert(jobId, Entry { result, expiresAt });
        }
    }
    // Hourly is enough for records kept a day; a clock set back prunes at once, as the kept answers allow.
    if (const double nowMs = m_now(); nowMs - m_prunedAt >= pruneEveryMs || nowMs < m_prunedAt)
        pruneKept();
    return answer;
}

std::optional<JobResult> JobLedger::answer(const QString& jobId) const
{
    try {
        return recorded(jobId);
    } catch (...) {
        saidFailure();
        return std::nullopt;
    }
}

qsizetype JobLedger::count() const
{
    try {
        return m_storage->answerCount() + m_unstored.size();
    } catch (...) {
        saidFailure();
        return m_unstored.size();
    }
}

void JobLedger::prune(double nowMs)
{
    dropBefore(std::nextafter(nowMs, std::numeric_limits<double>::infinity()));
}

void JobLedger::pruneKept()
{
    const double nowMs = m_now();
    m_prunedAt = nowMs;
    try {
        const std::optional<double> latest = m_storage->nthLatestExpiry(keptAnswers);
        if (latest)
            dropBefore(std::min(nowMs - keptAfterExpiryMs, *latest));
    } catch (...) {
        saidFailure();
    }
}

void JobLedger::dropBefore(double beforeMs)
{
    try {
        m_storage->prune(beforeMs);
    } catch (...) {
        saidFailure();
        return;
    }
    m_marks.removeIf([beforeMs](const auto& mark) { return mark.value().expiresAt < beforeMs; });
    m_unstored.removeIf([beforeMs](const auto& entry) { return entry.value().expiresAt < beforeMs; });
}

std::optional<JobResult> JobLedger::recorded(const QString& jobId) const
{
    if (const auto unstored = m_unstored.constFind(jobId); unstored != m_unstored.constEnd())
        return unstored->result;
    if (const auto entry = m_storage->answer(jobId))
        return entry->result;
    return std::nullopt;
}

bool JobLedger::storeMark(const QString& jobId)
{
    try {
        m_storage->putMark(jobId, m_marks.value(jobId));
        return true;
    } catch (...) {
        saidFailure();
        return false;
    }
}

void JobLedger::storeUnstored()
{
    while (!m_unstored.isEmpty()) {
        const auto first = m_unstored.begin();
        try {
            m_storage->recordAnswer(first.key(), first.value());
        } catch (...) {
            return; // still failing: kept for the next answer
        }
        m_marks.remove(first.key());
        m_unstored.erase(first);
    }
}

void JobLedger::saidFailure() const
{
    QString reason = QStringLiteral("an unknown failure");
    try {
        throw;
    } catch (const std::exception& failure) {
        reason = QString::fromUtf8(failure.what());
    } catch (...) {
        // No text to give: it is said as an unknown failure.
    }
    said(reason);
}

void JobLedger::said(const QString& reason) const
{
    if (m_failureSaid)
        return;
    m_failureSaid = true;
    qWarning("Tandrel: the job ledger cannot keep its records: %s. Until it can, every job it cannot record is refused.",
             qUtf8Printable(reason));
}

} // namespace tandrel
