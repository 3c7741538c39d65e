#pragma once

#include "DeviceBridge/Async/OneShot.h"
#include "DeviceBridge/Pipeline/ActivitySink.h"
#include "DeviceBridge/Pipeline/Approver.h"
#include "DeviceBridge/Pipeline/DecisionPoster.h"
#include "DeviceBridge/Pipeline/ResultSink.h"

#include <QCoreApplication>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace tandrel {

// Answers every question with `answer`; with `holdOpen`, keeps the question open until the test
// opens the gate (or forever).
class FakeApprover : public Approver {
public:
    ApprovalAnswer answer = ApprovalAnswer::approve();
    bool holdOpen = false;
    OneShot<bool> gate;
    std::vector<ApprovalRequest> requests;
    int cancellations = 0;

    QCoro::Task<ApprovalAnswer> ask(ApprovalRequest request, CancellationToken cancelled) override
    {
        requests.push_back(request);
        // A cancellation is only counted: a held question stays open until the gate opens. The
        // callback points at this object, which must still exist when it runs.
        cancelled.onCancel([this] { ++cancellations; });
        if (holdOpen)
            co_await gate;
        // Read after the gate, so a test may still change the answer while the question is open.
        co_return answer;
    }
};

class FakeSink : public ResultSink {
public:
    std::vector<JobResult> sent;
    std::exception_ptr failure;
    int attempts = 0;

    QCoro::Task<void> send(const JobResult& result) override
    {
        ++attempts;
        // A failed send counts in attempts but is not in sent.
        if (failure)
            std::rethrow_exception(failure);
        sent.push_back(result);
        co_return;
    }
};

class FakePoster : public DecisionPoster {
public:
    struct Decision {
        QString jobId;
        QString digest;
        ApprovalChoice choice;
        bool operator==(const Decision&) const = default;
    };
    std::vector<Decision> decisions;
    std::exception_ptr failure;

    QCoro::Task<void> decide(const QString& jobId, const QString& digest, ApprovalChoice decision) override
    {
        // Recorded before the failure is thrown, so a decision whose post failed is listed too,
        // unlike in FakeSink.
        decisions.push_back({ jobId, digest, decision });
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
};

class RecordingActivity : public ActivitySink {
public:
    std::vector<std::pair<Kind, QString>> entries;
    void add(Kind kind, const QString& text) override { entries.emplace_back(kind, text); }
};

// Lets queued work run until the condition holds (at most a bounded number of rounds).
inline bool spinUntil(const std::function<bool()>& condition)
{
    // The bound is on rounds, not time: processEvents does not wait for new events, so 1000 idle
    // rounds pass quickly.
    for (int round = 0; round < 1000 && !condition(); ++round)
        QCoreApplication::processEvents();
    return condition();
}

} // namespace tandrel
