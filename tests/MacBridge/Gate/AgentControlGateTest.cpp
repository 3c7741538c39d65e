/*
 * Exercises AgentControlGate, which runs actions one at a time in arrival order, caps how many it
 * admits within an hour, and refuses them while a pause switch is on. The fixture hands the gate a
 * switch store and a clock of its own, so a test moves the hourly window by assigning a number,
 * while the limit on waiting passes in real time. Actions enter through start(), which wraps the
 * gate's task in record() and gives back an Outcome to poll. pump() and waitUntil() turn the event
 * loop so that suspended coroutines can go on, and latches hold an admitted action open while
 * others queue behind it.
 */
#include "MacBridge/Gate/AgentControlGate.h"

#include "DeviceBridge/Model/ExecutorError.h"
#include "MacBridge/Switches/MemorySwitchStore.h"
#include "MacBridge/Switches/ScriptSwitches.h"
#include "support/Await.h"
#include "support/Latch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace tandrel;
using namespace std::chrono_literals;
using tandrel::test::Latch;

namespace {

// Switches read from a keyring that does not answer: every read waits until the test lets it go.
class SlowSwitchStore : public MemorySwitchStore {
public:
    bool isOn(const QString& key) const override
    {
        std::unique_lock lock(m_lock);
        ++m_reading;
        m_changed.notify_all();
        // The wait releases m_lock, so waitForReader() and answer() can get in while a read is
        // held here. After answer() the predicate is already true and later reads pass straight
        // through.
        m_changed.wait(lock, [this] { return m_answering; });
        --m_reading;
        return MemorySwitchStore::isOn(key);
    }

    // Waits until some thread is inside a read.
    void waitForReader() const
    {
        // Returns at once if a read is already held, so it does not matter which thread arrives
        // first. It has to be called before answer(), because the count falls again as the reads
        // leave.
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_reading > 0; });
    }

    void answer()
    {
        std::lock_guard lock(m_lock);
        m_answering = true;
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    mutable int m_reading = 0;
    bool m_answering = false;
};

// value and error exclude each other: a task either returns or throws. done is set after them, so
// a test that sees it may read either one.
struct Outcome {
    bool done = false;
    std::optional<JSONValue> value;
    std::optional<ExecutorError> error;
};

// Turns a task's ending into state that a test can poll. The coroutine holds its own share of the
// outcome, so a caller may drop the pointer it got from start(). An exception other than
// ExecutorError leaves done false.
QCoro::Task<> record(QCoro::Task<JSONValue> task, std::shared_ptr<Outcome> outcome)
{
    try {
        outcome->value = co_await std::move(task);
    } catch (const ExecutorError& error) {
        outcome->error = error;
    }
    outcome->done = true;
}

// For checks that something has not happened: there is no condition to wait for, so the loop gets
// a few turns before the test looks.
void pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

template <class Condition> bool waitUntil(Condition condition)
{
    // Only a failing test uses up the 20 seconds. The condition is evaluated once more at the end,
    // so one that comes true just as the time runs out still counts.
    QDeadlineTimer deadline(20s);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

struct AgentControlGateTest : ::testing::Test {
    std::shared_ptr<MemorySwitchStore> switches = std::make_shared<MemorySwitchStore>();
    // Milliseconds: the hourly test adds 1000 for a second and 60 * 60 * 1000 for an hour.
    double now = 1'000'000;
    // Both lambdas read the members at each call, so a later change to now or to the switches
    // reaches the gate. The numbers allow 60 admissions per 60 minutes and a wait of up to 120
    // seconds for a turn.
    AgentControlGate gate { { [this] { return switches; }, [this] { return now; }, 60, 60min, 120s } };
    std::vector<QString> log;
    std::vector<QCoro::Task<>> running;

    // Starts an action through the gate; it logs when it starts and, with a latch, waits for it.
    std::shared_ptr<Outcome> start(const QString& name, Latch* latch = nullptr)
    {
        auto outcome = std::make_shared<Outcome>();
        // A QCoro task starts at the call and runs to its first suspension, so calls to start()
        // queue in the order written. The captures live in the lambda object, not in the
        // coroutine's frame, so the gate has to keep the callable until the action ends.
        running.push_back(record(gate.run([this, name, latch]() -> QCoro::Task<JSONValue> {
            log.push_back(name);
            if (latch)
                co_await latch->wait();
            co_return JSONValue(name);
        }),
            outcome));
        return outcome;
    }
};

} // namespace

TEST_F(AgentControlGateTest, admitsOneActionAtATimeInOrder)
{
    Latch first;
    Latch second;
    const auto a = start(QStringLiteral("a"), &first);
    const auto b = start(QStringLiteral("b"), &second);
    const auto c = start(QStringLiteral("c"));
    pump();
    EXPECT_EQ(log, std::vector<QString> { QStringLiteral("a") });

    first.open();
    ASSERT_TRUE(waitUntil([&] { return log.size() == 2; }));
    // By the time b has started, a must already have delivered its value.
    EXPECT_TRUE(a->done && a->value == JSONValue("a"));
    pump();
    EXPECT_EQ(log.size(), 2u) << "c waits for b";

    second.open();
    ASSERT_TRUE(waitUntil([&] { return c->done; }));
    EXPECT_EQ(log, (std::vector<QString> { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
}

TEST_F(AgentControlGateTest, failedActionHandsTheTurnOn)
{
    Latch latch;
    auto failing = std::make_shared<Outcome>();
    running.push_back(record(gate.run([&]() -> QCoro::Task<JSONValue> {
        co_await latch.wait();
        throw ExecutorError(QStringLiteral("It broke."), ErrorCode::failed);
    }),
        failing));
    const auto next = start(QStringLiteral("next"));
    // If the error kept the turn, next would never start and the wait below would run out.
    latch.open();
    ASSERT_TRUE(waitUntil([&] { return next->done; }));
    EXPECT_EQ(failing->error->message(), QStringLiteral("It broke."));
    EXPECT_TRUE(next->value);
}

TEST_F(AgentControlGateTest, refusesTheSixtyFirstActionInAnyHour)
{
    for (int i = 0; i < 60; ++i) {
        // Admissions fall at 1'001'000, 1'002'000 and so on to 1'060'000. Spacing them lets them
        // leave the window one by one; with equal times all sixty places would come free together.
        now += 1000;
        EXPECT_TRUE(awaitTask(gate.run([]() -> QCoro::Task<JSONValue> { co_return JSONValue(true); })).boolValue());
    }
    const ExecutorError limit(
        QStringLiteral("This Mac has reached its limit of 60 AI agent actions an hour. Wait a while, then ask again."),
        ErrorCode::blocked);
    try {
        gate.check();
        ADD_FAILURE() << "admitted";
    } catch (const ExecutorError& error) {
        EXPECT_EQ(error, limit);
    }
    const auto refused = start(QStringLiteral("61st"));
    pump();
    EXPECT_EQ(refused->error, limit);
    // The sixty admitted actions did not go through start(), so an entry here could only come from
    // the refused one.
    EXPECT_TRUE(log.empty());

    // An hour after the first admission, one place is free again, and only one.
    now = 1'001'000 + 60 * 60 * 1000;
    // At 4'601'000 the admission of 1'001'000 is exactly an hour old and no longer counts, while
    // the one of 1'002'000 still does. That leaves 59, so "free" takes the last place.
    EXPECT_NO_THROW(gate.check());
    start(QStringLiteral("free"));
    pump();
    EXPECT_THROW(gate.check(), ExecutorError);
}

TEST_F(AgentControlGateTest, pauseRefusesAndIsReadOnEveryUse)
{
    switches->set(ScriptSwitches::Key::agentControlPaused, true);
    EXPECT_TRUE(gate.isPaused());
    const ExecutorError paused(
        QStringLiteral("AI agent control is paused on this Mac. Ask again after the person resumes it in Tandrel."),
        ErrorCode::blocked);
    EXPECT_THROW(gate.check(), ExecutorError);
    const auto refused = start(QStringLiteral("paused"));
    pump();
    EXPECT_EQ(refused->error, paused);
    EXPECT_TRUE(log.empty());

    switches->set(ScriptSwitches::Key::agentControlPaused, false);
    EXPECT_NO_THROW(gate.check());
}

TEST_F(AgentControlGateTest, pauseDuringTheWaitRefusesWhenTheTurnComes)
{
    Latch latch;
    start(QStringLiteral("a"), &latch);
    const auto waiting = start(QStringLiteral("b"));
    // b joined the queue while the switch was off, so only a second look at the switch when its
    // turn comes can refuse it.
    switches->set(ScriptSwitches::Key::agentControlPaused, true);
    latch.open();
    ASSERT_TRUE(waitUntil([&] { return waiting->done; }));
    EXPECT_EQ(waiting->error->code(), ErrorCode::blocked);
    switches->set(ScriptSwitches::Key::agentControlPaused, false);
    const auto after = start(QStringLiteral("c"));
    ASSERT_TRUE(waitUntil([&] { return after->done; }));
    EXPECT_TRUE(after->value) << "the refused action gave the turn back";
}

TEST_F(AgentControlGateTest, cancelWaitingEndsEveryWaitButNotTheAdmittedAction)
{
    Latch latch;
    const auto admitted = start(QStringLiteral("a"), &latch);
    const auto b = start(QStringLiteral("b"));
    const auto c = start(QStringLiteral("c"));
    gate.cancelWaiting();
    ASSERT_TRUE(waitUntil([&] { return b->done && c->done; }));
    for (const auto& cancelled : { b, c }) {
        EXPECT_EQ(cancelled->error, ExecutorError(QStringLiteral("The person stopped the AI agent's actions on this "
                                                                 "Mac, so this one did not run. Ask again if it is "
                                                                 "still needed."),
                                        ErrorCode::cancelled));
    }
    EXPECT_FALSE(admitted->done);
    latch.open();
    ASSERT_TRUE(waitUntil([&] { return admitted->done; }));
    EXPECT_EQ(admitted->value, JSONValue("a"));
    const auto later = start(QStringLiteral("d"));
    ASSERT_TRUE(waitUntil([&] { return later->done; }));
    // b and c are missing because their bodies never ran, and d shows that the gate still admits
    // after a cancel.
    EXPECT_EQ(log, (std::vector<QString> { QStringLiteral("a"), QStringLiteral("d") }));
}

TEST_F(AgentControlGateTest, theStopCancelsTheTokenRunningActionsTookAndHandsOutAFreshOne)
{
    const CancellationToken taken = gate.stopToken();
    EXPECT_EQ(gate.stopToken(), taken) << "one token until the person stops";
    // The old token stays cancelled for the actions that hold it. Without a new one, every later
    // action would start out cancelled.
    gate.cancelRunning();
    EXPECT_TRUE(taken.isCancelled());
    const CancellationToken fresh = gate.stopToken();
    EXPECT_FALSE(fresh.isCancelled());
    EXPECT_NE(fresh, taken);
}

TEST_F(AgentControlGateTest, waitEndsAfterTheWaitLimit)
{
    AgentControlGate quick({ [this] { return switches; }, [this] { return now; }, 60, 60min, 20ms });
    Latch latch;
    auto first = std::make_shared<Outcome>();
    auto second = std::make_shared<Outcome>();
    running.push_back(record(quick.run([&]() -> QCoro::Task<JSONValue> {
        co_await latch.wait();
        co_return JSONValue(1);
    }),
        first));
    running.push_back(record(quick.run([]() -> QCoro::Task<JSONValue> { co_return JSONValue(2); }), second));
    ASSERT_TRUE(waitUntil([&] { return second->done; }));
    EXPECT_EQ(second->error->code(), ErrorCode::timeout);
    EXPECT_EQ(second->error->message(), QStringLiteral("Another AI agent action kept this Mac busy for too long, so "
                                                       "this one did not run. Ask again in a moment."));
    // quick and latch are locals, but running belongs to the fixture and outlives them, so the
    // first action has to finish before the test returns.
    latch.open();
    ASSERT_TRUE(waitUntil([&] { return first->done; }));
    EXPECT_EQ(first->value, JSONValue(1));
}

TEST_F(AgentControlGateTest, aSlowSwitchStoreStallsOnlyTheCheckThatReadsIt)
{
    const auto slow = std::make_shared<SlowSwitchStore>();
    AgentControlGate stalled({ [slow] { return slow; }, [this] { return now; }, 60, 60min, 120s });
    std::thread checking([&] { stalled.check(); });
    slow->waitForReader();

    // The pause ends the waits under the gate's lock; it must not queue behind the keyring.
    auto cancelling = std::async(std::launch::async, [&] { stalled.cancelWaiting(); });
    // The wait is bounded so that a blocked cancel shows up as a failed expectation instead of a
    // hang. answer() has to come before join(), since the checking thread cannot end until its
    // read is let go.
    const bool cancelled = cancelling.wait_for(10s) == std::future_status::ready;
    slow->answer();
    checking.join();
    EXPECT_TRUE(cancelled) << "the gate's lock was held while the switch store was read";
}
