#include "DeviceBridge/Async/Worker.h"

#include "support/Await.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

namespace tandrel {
namespace {

using namespace std::chrono_literals;

// The work waits for something only the event loop does; run on the loop's own thread it would
// wait out its guard instead.
TEST(WorkerTest, TheEventLoopGoesOnWhileTheWorkWaits)
{
    std::promise<void> released;
    std::shared_future<void> release = released.get_future().share();
    QTimer::singleShot(0, [&released] { released.set_value(); });
    QThread* const loop = QThread::currentThread();
    const auto outcome = awaitTask(Async::onWorker([release, loop] {
        const bool inTime = release.wait_for(10s) == std::future_status::ready;
        return std::make_pair(inTime, QThread::currentThread() != loop);
    }));
    EXPECT_TRUE(outcome.first) << "the loop's timer fired while the work waited";
    EXPECT_TRUE(outcome.second) << "the work ran on another thread";
}

TEST(WorkerTest, GivesTheWorksValueOrItsErrorOnTheLoopsThread)
{
    QThread* const loop = QThread::currentThread();
    const auto resumedOn = [](QCoro::Task<int> task) -> QCoro::Task<QThread*> {
        co_await std::move(task);
        co_return QThread::currentThread();
    };
    EXPECT_EQ(awaitTask(resumedOn(Async::onWorker([] { return 42; }))), loop);
    EXPECT_EQ(awaitTask(Async::onWorker([] { return QStringLiteral("done"); })), QStringLiteral("done"));
    try {
        awaitTask(Async::onWorker([]() -> int { throw std::runtime_error("stuck"); }));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "stuck");
    }
}

} // namespace
} // namespace tandrel
