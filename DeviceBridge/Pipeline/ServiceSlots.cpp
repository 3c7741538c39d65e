#include "DeviceBridge/Pipeline/ServiceSlots.h"

namespace tandrel {

ServiceSlots::Slot::~Slot()
{
    if (m_owner && *m_owner)
        (*m_owner)->hand(m_service);
}

ServiceSlots::ServiceSlots()
    : m_self(std::make_shared<ServiceSlots*>(this))
{
}

// A job still waiting for its turn then waits on, as one waiting for an answer does.
ServiceSlots::~ServiceSlots()
{
    *m_self = nullptr;
}

QCoro::Task<ServiceSlots::Slot> ServiceSlots::take(const void* service)
{
    Lane& lane = m_lanes[service];
    if (lane.busy < perService) {
        ++lane.busy;
        co_return Slot(m_self, service);
    }
    OneShot<bool> turn;
    lane.waiting.push_back(turn);
    co_await turn;
    // Handed on by the slot before it, with its count.
    co_return Slot(m_self, service);
}

void ServiceSlots::hand(const void* service)
{
    const auto found = m_lanes.find(service);
    if (found == m_lanes.end())
        return;
    Lane& lane = found->second;
    while (!lane.waiting.empty()) {
        OneShot<bool> next = lane.waiting.front();
        lane.waiting.pop_front();
        if (next.resume(true))
            return;
    }
    if (--lane.busy == 0)
        m_lanes.erase(found);
}

} // namespace tandrel
