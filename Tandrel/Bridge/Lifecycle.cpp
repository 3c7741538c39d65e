/*
 * Turns timer ticks and machine events into nudge and stop calls on the link.
 */
#include "Tandrel/Bridge/Lifecycle.h"

#include "Tandrel/Bridge/SystemEvents.h"

namespace tandrel {

Lifecycle::Lifecycle(Link link, SystemEvents* events, std::chrono::milliseconds recheckEvery, QObject* parent)
    : QObject(parent)
    , m_link(std::move(link))
{
    connect(&m_timer, &QTimer::timeout, this, &Lifecycle::recheck);
    m_timer.start(recheckEvery);
    connect(events, &SystemEvents::reachabilityChanged, this, &Lifecycle::reachabilityChanged);
    connect(events, &SystemEvents::aboutToSleep, this, [this] { m_link.stop(); });
    connect(events, &SystemEvents::wokeUp, this, [this] { m_link.nudge(); });
}

void Lifecycle::recheck()
{
    if (m_link.isOnline())
        m_link.nudge();
}

void Lifecycle::reachabilityChanged(bool reachable)
{
    // Compared before m_reachable is overwritten. It begins as true, so a first report of true
    // does nothing, while false and then true nudges once.
    const bool cameBack = reachable && !m_reachable;
    m_reachable = reachable;
    if (cameBack)
        m_link.nudge();
}

} // namespace tandrel
