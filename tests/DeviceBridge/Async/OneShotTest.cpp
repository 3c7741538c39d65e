/*
 * Tests a result slot that is filled once, and the token that cancels waits and sleeps. Copies of
 * either share one state, so the first outcome set through one copy holds for the others.
 * QCoro::waitFor runs an event loop, which lets the zero-length timers cancel a token after the
 * wait has begun.
 */
#include "DeviceBridge/Async/OneShot.h"

#include "DeviceBridge/Async/Sleep.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using namespace std::chrono_literals;

TEST(OneShotTest, ResumesOnceWithTheFirstOutcome)
{
    OneShot<int> shot;
    OneShot<int> copy = shot;
    // The slot is filled before anyone waits and keeps its value, so the later wait on the other
    // copy still gets 1.
    EXPECT_TRUE(copy.resume(1));
    EXPECT_FALSE(shot.resume(2));
    EXPECT_FALSE(shot.abandon());
    EXPECT_EQ(QCoro::waitFor(shot.wait({})), 1);
}

TEST(OneShotTest, WaiterResumesFromTheEventLoopNotInsideResume)
{
    OneShot<QString> shot;
    bool resumed = false;
    // The coroutine holds its own copy of the slot, but the flag is a reference and must outlive
    // the task.
    auto waiter = [](OneShot<QString> shot, bool& resumed) -> QCoro::Task<std::optional<QString>> {
        auto value = co_await shot;
        resumed = true;
        co_return value;
    };
    auto task = waiter(shot, resumed);
    shot.resume("value");
    // resume() returns before the waiter goes on, so its caller never runs the waiter's code in
    // the middle of its own.
    EXPECT_FALSE(resumed);
    EXPECT_EQ(QCoro::waitFor(task), QString("value"));
    EXPECT_TRUE(resumed);
}

TEST(OneShotTest, CancellationAndTimeOutAbandonTheWait)
{
    CancellationToken token;
    OneShot<int> cancelled;
    QTimer::singleShot(0, [&token] { token.cancel(); });
    EXPECT_EQ(QCoro::waitFor(cancelled.wait(token)), std::nullopt);
    EXPECT_FALSE(cancelled.resume(5)) << "the slot is filled: a late answer is dropped";

    OneShot<int> timedOut;
    EXPECT_EQ(QCoro::waitFor(timedOut.wait({}, 1ms)), std::nullopt);

    CancellationToken already;
    already.cancel();
    OneShot<int> never;
    // Cancelling before the wait begins must end it too, or it would hang.
    EXPECT_EQ(QCoro::waitFor(never.wait(already)), std::nullopt);
}

TEST(OneShotTest, CancellationTokenRunsEachCallbackOnce)
{
    CancellationToken token;
    int first = 0;
    int removed = 0;
    token.onCancel([&first] { ++first; });
    const auto id = token.onCancel([&removed] { ++removed; });
    token.removeCallback(id);
    CancellationToken copy = token;
    copy.cancel();
    token.cancel();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(removed, 0);
    int late = 0;
    token.onCancel([&late] { ++late; });
    EXPECT_EQ(late, 1) << "added after cancelling: runs at once";
}

TEST(OneShotTest, SleepEndsEarlyWhenCancelled)
{
    EXPECT_TRUE(QCoro::waitFor(Async::sleep(1ms)));
    CancellationToken token;
    QTimer::singleShot(0, [&token] { token.cancel(); });
    // False means the sleep was cut short.
    EXPECT_FALSE(QCoro::waitFor(Async::sleep(1h, token)));
}

} // namespace
} // namespace tandrel
