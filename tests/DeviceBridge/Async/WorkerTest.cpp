#include "DeviceBridge/Async/Worker.h"

#include "support/Await.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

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

// Runs the event loop until done() or the time is up; a job left behind would leave done() false.
template <typename Done>
bool loopUntil(Done done, std::chrono::milliseconds limit)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

void spinFor(std::chrono::microseconds gap)
{
    const auto until = std::chrono::steady_clock::now() + gap;
    while (std::chrono::steady_clock::now() < until) { }
}

// Each job comes a little before, at or after the time a worker that finished the last one stays
// awake for it: each is taken by that worker or by the pool, never by neither.
TEST(WorkerTest, JobsThatFollowOneAnotherAtAnyGapAllEnd)
{
    constexpr int jobs = 3000;
    const auto gapOf = [](int job) { return std::chrono::microseconds(job % 7 == 0 ? 0 : 60 + job * 37 % 100); };
    int ended = 0;
    int wrong = 0;
    auto following = [&]() -> QCoro::Task<void> {
        for (int job = 0; job < jobs; ++job) {
            QCoro::Task<int> working = Async::onWorker([job] { return job; });
            wrong += co_await std::move(working) != job;
            ++ended;
            spinFor(gapOf(job));
        }
    };
    QCoro::Task<void> running = following();
    ASSERT_TRUE(loopUntil([&] { return ended == jobs; }, 60s)) << ended << " of " << jobs << " jobs ended";
    EXPECT_EQ(wrong, 0);
}

// More jobs at once than there are workers: the ones handed to awake workers and the ones the pool
// queues all end, each with its own value.
TEST(WorkerTest, JobsStartedTogetherAllEndWithTheirOwnValues)
{
    constexpr int jobs = 64;
    std::vector<int> values(jobs, -1);
    int ended = 0;
    const auto one = [&](int job) -> QCoro::Task<void> {
        QCoro::Task<int> working = Async::onWorker([job] {
            std::this_thread::sleep_for(std::chrono::microseconds(50 * (job % 5)));
            return job * 3;
        });
        values[size_t(job)] = co_await std::move(working);
        ++ended;
    };
    std::vector<QCoro::Task<void>> running;
    for (int round = 0; round < 3; ++round) {
        running.clear();
        ended = 0;
        for (int job = 0; job < jobs; ++job)
            running.push_back(one(job));
        ASSERT_TRUE(loopUntil([&] { return ended == jobs; }, 30s)) << ended << " of " << jobs << " jobs ended";
        for (int job = 0; job < jobs; ++job)
            EXPECT_EQ(values[size_t(job)], job * 3);
    }
}

} // namespace
} // namespace tandrel
