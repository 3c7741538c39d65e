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
// holds a claim mark or a stored answer, written to storage with every change.
//
// It keeps in memory only the marks and the jobs this run claimed; an answer is read from storage
// when its job comes again, so a job costs the same however many answers are kept.
//
// Lives on the main thread; no operation suspends, so each is atomic towards the others. Nothing
// here throws: storage failures are absorbed (only setStage reports one), and the first is said once
// on standard error.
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
    // However far the clock runs, the answers expiring last are never dropped, nor the marks
    // expiring with or after them: a clock set wrong alone cannot make the ledger forget a job.
    static constexpr qsizetype keptAnswers = 10'000;
    // How often the kept records are pruned, by the clock, after the one at opening.
    static constexpr double pruneEveryMs = 3'600'000;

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
    qsizetype count() const;

    const LedgerStorage::Marks& marks() const { return m_marks; }

private:
    // The recorded answer; throws when the storage cannot say.
    std::optional<JobResult> recorded(const QString& jobId) const;
    bool storeMark(const QString& jobId);
    // Answers this run could not store are stored with the next answer, and only then lose their marks.
    void storeUnstored();
    void dropBefore(double beforeMs);
    void pruneKept();
    // Says the first storage failure of this run on standard error; saidFailure is for a catch block.
    void said(const QString& reason) const;
    void saidFailure() const;

    LedgerStorage::Marks m_marks;
    QSet<QString> m_liveHere;
    std::shared_ptr<LedgerStorage> m_storage;
    Clock m_now;
    // Answers recorded while their storage failed: this run still gives them.
    LedgerStorage::Entries m_unstored;
    double m_prunedAt = 0;
    mutable bool m_failureSaid = false;
};

} // namespace tandrel
