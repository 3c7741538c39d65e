#include "HomeHelperKit/RemoteOnlyApprover.h"

#include "DeviceBridge/Async/Sleep.h"

#include <QDateTime>

#include <algorithm>

namespace tandrel {

RemoteOnlyApprover::RemoteOnlyApprover(Clock now, Sleep sleep)
    : m_now(std::move(now))
    , m_sleep(std::move(sleep))
{
}

double RemoteOnlyApprover::systemClock()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

RemoteOnlyApprover::Nanoseconds RemoteOnlyApprover::timeLeft(double expiresAtMs, double nowMs)
{
    const double left = (expiresAtMs - nowMs) * 1'000'000;
    if (!(left > 0))
        return Nanoseconds::zero();
    // 2^64 is exactly representable; anything at or beyond it is capped.
    constexpr double limit = 18446744073709551616.0;
    if (left >= limit)
        return Nanoseconds::max();
    return Nanoseconds(std::uint64_t(left));
}

QCoro::Task<ApprovalAnswer> RemoteOnlyApprover::ask(ApprovalRequest request, CancellationToken cancelled)
{
    const Nanoseconds left = timeLeft(request.job.expiresAt, m_now());
    if (left > Nanoseconds::zero() && !cancelled.isCancelled()) {
        // A copy in this frame: the sleep may be a coroutine lambda whose captures must outlive it.
        const Sleep sleep = m_sleep;
        QCoro::Task<bool> sleeping = sleep(left, cancelled);
        co_await std::move(sleeping);
    }
    co_return ApprovalAnswer::cancelled();
}

QCoro::Task<bool> RemoteOnlyApprover::eventLoopSleep(Nanoseconds duration, CancellationToken cancelled)
{
    // A timer holds at most an int of milliseconds: a longer sleep is a row of day-long ones.
    constexpr std::uint64_t piece = 24ull * 60 * 60 * 1000;
    std::uint64_t left = std::chrono::duration_cast<std::chrono::duration<std::uint64_t, std::milli>>(duration).count();
    if (duration.count() % 1'000'000 != 0)
        ++left;
    while (left > 0) {
        const std::uint64_t now = std::min(left, piece);
        QCoro::Task<bool> sleeping = Async::sleep(std::chrono::milliseconds(qint64(now)), cancelled);
        const bool elapsed = co_await std::move(sleeping);
        if (!elapsed)
            co_return false;
        left -= now;
    }
    co_return true;
}

} // namespace tandrel
