#pragma once

#include "DeviceBridge/Async/OneShot.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <map>
#include <memory>

namespace tandrel {

// How many jobs of one service are checked or run at once. Their blocking work shares one pool of
// workers, so a service whose jobs never end (a file that never answers, a stalled mount) keeps only
// its own few and every other service goes on; its further jobs wait their turn, in order.
// Lives on the main thread.
class ServiceSlots {
public:
    static constexpr int perService = 4;

    // Held while a job is checked or run; handing it back lets the service's next job go on.
    class Slot {
    public:
        Slot(Slot&& other) noexcept = default;
        Slot& operator=(Slot&&) = delete;
        ~Slot();

    private:
        friend class ServiceSlots;
        Slot(std::shared_ptr<ServiceSlots*> owner, const void* service)
            : m_owner(std::move(owner))
            , m_service(service)
        {
        }

        std::shared_ptr<ServiceSlots*> m_owner;
        const void* m_service;
    };

    ServiceSlots();
    ~ServiceSlots();
    ServiceSlots(const ServiceSlots&) = delete;
    ServiceSlots& operator=(const ServiceSlots&) = delete;

    // Waits while the service has perService jobs going.
    QCoro::Task<Slot> take(const void* service);

private:
    struct Lane {
        int busy = 0;
        std::deque<OneShot<bool>> waiting;
    };
    void hand(const void* service);

    std::map<const void*, Lane> m_lanes;
    // Cleared when this goes, so a slot handed back later touches nothing.
    std::shared_ptr<ServiceSlots*> m_self;
};

} // namespace tandrel
