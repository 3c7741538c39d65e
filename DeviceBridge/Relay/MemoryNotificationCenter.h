#pragma once

#include "DeviceBridge/Relay/NotificationCenter.h"

namespace tandrel {

// A notification centre held in memory, which remembers every removal it was asked for.
class MemoryNotificationCenter : public NotificationCenter {
public:
    explicit MemoryNotificationCenter(std::vector<DeliveredNotification> shown = {}) : m_shown(std::move(shown)) { }

    QCoro::Task<std::vector<DeliveredNotification>> delivered() override;
    void removeDelivered(const QStringList& requestIdentifiers) override;

    const std::vector<DeliveredNotification>& shown() const { return m_shown; }
    const std::vector<QStringList>& removals() const { return m_removals; }

private:
    std::vector<DeliveredNotification> m_shown;
    std::vector<QStringList> m_removals;
};

} // namespace tandrel
