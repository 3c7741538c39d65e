/*
 * Checks that RemoteOnlyApprover answers cancelled, whether the job's time runs out or the token
 * ends the question first. One test hands it a fixed clock and a sleep that only records its
 * length. The others use the real event loop, with a timer that cancels the token.
 */
#include "HomeHelperKit/RemoteOnlyApprover.h"

#include "support/Await.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace tandrel;

namespace {

using Nanoseconds = RemoteOnlyApprover::Nanoseconds;

ApprovalRequest expiringAt(double expiresAt)
{
    ApprovalRequest request;
    request.job.id = QStringLiteral("j1");
    request.job.expiresAt = expiresAt;
    return request;
}

TEST(RemoteOnlyApprover, WaitsOutTheJobThenCancels)
{
    struct Case {
        const char* name;
        double expiresAt;
        std::vector<Nanoseconds> sleeps;
    };
    // The clock counts milliseconds and the sleep nanoseconds, so 5000 becomes 5'000'000'000. The
    // last case would need about 1.7e21 ns, more than the 9.2e18 or so that 64 bits hold, so the
    // length has to stop at the maximum.
    constexpr double now = 1'700'000'000'000;
    const Case cases[] = {
        { "expired a second ago", now - 1000, {} },
        { "expires now", now, {} },
        { "expires in 5 seconds", now + 5000, { Nanoseconds(5'000'000'000) } },
        { "expires centuries away", now * 1000, { Nanoseconds::max() } },
    };
    for (const Case& c : cases) {
        std::vector<Nanoseconds> slept;
        // This clock stands still even after the sleep, so an approver that checked it again and
        // slept once more would never finish.
        RemoteOnlyApprover approver([] { return now; },
            [&slept](Nanoseconds duration, CancellationToken) -> QCoro::Task<bool> {
                slept.push_back(duration);
                co_return true;
            });
        EXPECT_EQ(awaitTask(approver.ask(expiringAt(c.expiresAt), {})), ApprovalAnswer::cancelled()) << c.name;
        EXPECT_EQ(slept, c.sleeps) << c.name;
    }
}

TEST(RemoteOnlyApprover, TheEventLoopSleepEndsWhenCancelled)
{
    CancellationToken token;
    // The lambda cancels its own copy of the token, so copies must share one state.
    QTimer::singleShot(20, [token]() mutable { token.cancel(); });
    QElapsedTimer elapsed;
    elapsed.start();
    // A sleep far longer than one timer can hold, so it runs in pieces, and the token ends the first.
    EXPECT_FALSE(awaitTask(RemoteOnlyApprover::eventLoopSleep(Nanoseconds::max(), token)));
    EXPECT_LT(elapsed.elapsed(), 10'000);

    EXPECT_TRUE(awaitTask(RemoteOnlyApprover::eventLoopSleep(Nanoseconds(1'500'000), {})));
}

TEST(RemoteOnlyApprover, AnswersCancelledWhenTheQuestionEnds)
{
    CancellationToken token;
    QTimer::singleShot(20, [token]() mutable { token.cancel(); });
    RemoteOnlyApprover approver;
    const double inAnHour = RemoteOnlyApprover::systemClock() + 3'600'000;
    EXPECT_EQ(awaitTask(approver.ask(expiringAt(inAnHour), token)), ApprovalAnswer::cancelled());
}

} // namespace
