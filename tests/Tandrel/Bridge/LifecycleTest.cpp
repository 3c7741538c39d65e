/*
 * Checks when Lifecycle nudges or stops its link, using a fake link that records the calls in
 * order. One test drives the periodic recheck with a real timer, the other sends system events by
 * hand.
 */
#include "Tandrel/Bridge/Lifecycle.h"

#include "Tandrel/Bridge/SystemEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace std::chrono_literals;

namespace {

struct FakeLink {
    bool online = false;
    QStringList calls;
    // The callbacks hold this, so the fake must outlive the Lifecycle; the tests declare it first.
    Lifecycle::Link link()
    {
        return { [this] { return online; }, [this] { calls << "nudge"; }, [this] { calls << "stop"; } };
    }
};

// Runs the event loop until `done` holds; the condition, not a clock, decides the outcome.
template <typename Condition>
void spinUntil(Condition done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

TEST(LifecycleTest, RechecksOnlyWhileOnline)
{
    FakeLink link;
    SystemEvents events;
    Lifecycle lifecycle(link.link(), &events, 1ms);
    int offlineTicks = 0;
    QTimer counter;
    // Counts ticks of an equal interval on the same event loop: after 20 of them, a recheck that
    // ignored the offline state would have shown up.
    QObject::connect(&counter, &QTimer::timeout, [&] { ++offlineTicks; });
    counter.start(1ms);
    spinUntil([&] { return offlineTicks >= 20; });
    EXPECT_TRUE(link.calls.isEmpty());

    link.online = true;
    spinUntil([&] { return link.calls.size() >= 2; });
    EXPECT_EQ(link.calls.count("nudge"), link.calls.size());
}

TEST(LifecycleTest, ReachabilityBackAndWakeNudgeSleepStops)
{
    FakeLink link;
    SystemEvents events;
    // An hour keeps the periodic recheck out of the recorded calls.
    Lifecycle lifecycle(link.link(), &events, 1h);
    // The first true is no return from an outage and the second false is no change, so neither
    // causes a call. The return gives the first nudge, sleep the stop, and waking the second
    // nudge.
    emit events.reachabilityChanged(true);
    emit events.reachabilityChanged(false);
    emit events.reachabilityChanged(false);
    emit events.reachabilityChanged(true);
    emit events.aboutToSleep();
    emit events.wokeUp();
    EXPECT_EQ(link.calls, (QStringList { "nudge", "stop", "nudge" }));
}
