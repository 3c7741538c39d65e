#pragma once

#include "DeviceBridge/Pipeline/Approver.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>

namespace tandrel {

// The helper has no approval screen: a job that needs a tap waits until it expires, for a paired
// device to approve it, and is then answered as cancelled. Never approves or declines.
class RemoteOnlyApprover : public Approver {
public:
    using Nanoseconds = std::chrono::duration<std::uint64_t, std::nano>;
    // Sleeps; false when the token ended the sleep early.
    using Sleep = std::function<QCoro::Task<bool>(Nanoseconds, CancellationToken)>;
    // Milliseconds since 1970.
    using Clock = std::function<double()>;

    explicit RemoteOnlyApprover(Clock now = systemClock, Sleep sleep = eventLoopSleep);

    QCoro::Task<ApprovalAnswer> ask(ApprovalRequest request, CancellationToken cancelled) override;

    // The time left until `expiresAt` as a sleep: none when it is past, the largest count when it does
    // not fit in 64 bits of nanoseconds (an expiry centuries away).
    static Nanoseconds timeLeft(double expiresAtMs, double nowMs);

    static double systemClock();
    // A sleep on the event loop in pieces a timer can hold, ended at once by the token.
    static QCoro::Task<bool> eventLoopSleep(Nanoseconds duration, CancellationToken cancelled);

private:
    Clock m_now;
    Sleep m_sleep;
};

} // namespace tandrel
