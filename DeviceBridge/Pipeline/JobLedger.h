#pragma once

#include "DeviceBridge/Model/JobResult.h"
#include "DeviceBridge/Model/JobStage.h"
#include "DeviceBridge/Pipeline/LedgerStorage.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

// Makes a job run at most once on this device, even when it is delivered twice or the program stops
// in the middle of it, and answers a job that was answered again without running it. For each job it
// holds a claim mark or a stored answer, written to storage after every change.
//
// Lives on the main thread; no operation suspends, so each is atomic towards the others. Nothing
// here throws: storage failures are absorbed (only setStage reports one).
class JobLedger {
public:
    using Entry = LedgerEntry;
    using Mark = LedgerMark;
    using Clock = std::function<double()>;

    struct Claim {
        enum class Kind {
            answered, // an answer is stored: send it again
            run, // new, and now claimed: run it
            inProgress, // claimed and not finished: do nothing
            stalled, // claimed, but evidently stopped
        };
        Kind kind;
        std::optional<JobResult> answer;

        static Claim answered(JobResult result) { return { Kind::answered, std::move(result) }; }
        static Claim run() { return { Kind::run, std::nullopt }; }
        static Claim inProgress() { return { Kind::inProgress, std::nullopt }; }
        static Claim stalled() { return { Kind::stalled, std::nullopt }; }
        bool operator==(const Claim&) const = default;
    };

    // How old a mark left by an earlier run must be before its job counts as stalled.
    static constexpr double stallAfterMs = 60'000;
    // The life of a claim made without an expiry.
    static constexpr double defaultLifeMs = 86'400'000;
    // How long answers and marks are kept after their expiry, so a late delivery is still answered
    // from the ledger; after that the job is refused as expired.
    static constexpr double keptAfterExpiryMs = defaultLifeMs;

    // Milliseconds since 1970 from the system clock.
    static double systemNowMs();

    // Without a storage the ledger lives in memory. Records kept past their time are dropped on
    // opening.
    explicit JobLedger(std::shared_ptr<LedgerStorage> storage = nullptr, Clock nowMs = systemNowMs);

    Claim claim(const QString& jobId, double nowMs, std::optional<double> expiresAt = std::nullopt,
                std::optional<double> liveStallAfterMs = std::nullopt);
    // Claims a stalled job afresh: a new start, the stage back to "taken", the expiry kept.
    void rerun(const QString& jobId, double nowMs);
    // False when the job has no mark or the marks could not be stored (the stage changes in memory anyway).
    bool setStage(const QString& jobId, JobStage stage);
    std::optional<JobStage> stage(const QString& jobId) const;
    // Records the answer; the first answer recorded for a job is the one that stays and is returned.
    JobResult finish(const JobResult& result, double expiresAt);
    std::optional<JobResult> answer(const QString& jobId) const;
    // Drops answers and marks whose expiry is at or before the given time.
    void prune(double nowMs);
    qsizetype count() const { return m_entries.size(); }

    const LedgerStorage::Marks& marks() const { return m_marks; }

private:
    void dropWhere(const std::function<bool(double expiresAt)>& expired);
    void pruneKept();
    bool storeEntries();
    bool storeMarks();

    LedgerStorage::Entries m_entries;
    LedgerStorage::Marks m_marks;
    QSet<QString> m_liveHere;
    std::shared_ptr<LedgerStorage> m_storage;
    Clock m_now;
};

} // namespace tandrel
