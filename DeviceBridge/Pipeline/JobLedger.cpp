#include "DeviceBridge/Pipeline/JobLedger.h"

#include <QDateTime>

namespace tandrel {

double JobLedger::systemNowMs()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

JobLedger::JobLedger(std::shared_ptr<LedgerStorage> storage, Clock nowMs)
    : m_storage(std::move(storage))
    , m_now(std::move(nowMs))
{
    if (!m_storage)
        return;
    // An unreadable file starts that map empty; the file storage has set it aside and said so.
    try {
        m_entries = m_storage->load();
    } catch (...) {
        // Starts without the answers: the storage has set the file aside and said so.
    }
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
    if (const auto entry = m_entries.constFind(jobId); entry != m_entries.constEnd())
        return Claim::answered(entry->result);
    if (const auto mark = m_marks.constFind(jobId); mark != m_marks.constEnd()) {
        const double age = nowMs - mark->startedAt;
        if (m_liveHere.contains(jobId))
            return liveStallAfterMs && age >= *liveStallAfterMs ? Claim::stalled() : Claim::inProgress();
        return age >= stallAfterMs ? Claim::stalled() : Claim::inProgress();
    }
    m_marks.insert(jobId, Mark { nowMs, expiresAt.value_or(nowMs + defaultLifeMs), toWire(JobStage::taken) });
    m_liveHere.insert(jobId);
    storeMarks();
    return Claim::run();
}

void JobLedger::rerun(const QString& jobId, double nowMs)
{
    const auto earlier = m_marks.constFind(jobId);
    const double expiresAt = earlier != m_marks.constEnd() ? earlier->expiresAt : nowMs + defaultLifeMs;
    m_marks.insert(jobId, Mark { nowMs, expiresAt, toWire(JobStage::taken) });
    m_liveHere.insert(jobId);
    storeMarks();
}

bool JobLedger::setStage(const QString& jobId, JobStage stage)
{
    const auto mark = m_marks.find(jobId);
    if (mark == m_marks.end())
        return false;
    mark->stage = toWire(stage);
    return storeMarks();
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
    m_liveHere.remove(result.jobId);
    // The answer is stored before the mark goes: a crash between the two writes, or an answer that
    // cannot be stored, leaves the mark, so the job is answered as stalled and never run twice.
    JobResult answer = result;
    bool answerStored = true;
    if (const auto stored = m_entries.constFind(result.jobId); stored != m_entries.constEnd()) {
        answer = stored->result;
    } else {
        m_entries.insert(result.jobId, Entry { result, expiresAt });
        answerStored = storeEntries();
    }
    if (answerStored && m_marks.remove(result.jobId))
        storeMarks();
    pruneKept();
    return answer;
}

std::optional<JobResult> JobLedger::answer(const QString& jobId) const
{
    const auto entry = m_entries.constFind(jobId);
    if (entry == m_entries.constEnd())
        return std::nullopt;
    return entry->result;
}

void JobLedger::prune(double nowMs)
{
    dropWhere([nowMs](double expiresAt) { return expiresAt <= nowMs; });
}

void JobLedger::pruneKept()
{
    const double nowMs = m_now();
    dropWhere([nowMs](double expiresAt) { return nowMs - expiresAt > keptAfterExpiryMs; });
}

void JobLedger::dropWhere(const std::function<bool(double expiresAt)>& expired)
{
    if (m_entries.removeIf([&](const auto& entry) { return expired(entry.value().expiresAt); }) > 0)
        storeEntries();
    if (m_marks.removeIf([&](const auto& mark) { return expired(mark.value().expiresAt); }) > 0)
        storeMarks();
}

bool JobLedger::storeEntries()
{
    if (!m_storage)
        return true;
    try {
        m_storage->save(m_entries);
        return true;
    } catch (...) {
        return false;
    }
}

bool JobLedger::storeMarks()
{
    if (!m_storage)
        return true;
    try {
        m_storage->saveMarks(m_marks);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace tandrel
