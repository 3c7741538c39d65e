#include "DeviceBridge/Relay/MemoryNotificationCenter.h"

namespace tandrel {

QCoro::Task<std::vector<DeliveredNotification>> MemoryNotificationCenter::delivered()
{
    // A copy: QCoro's task moves from a non-const lvalue that is co_returned.
    const std::vector<DeliveredNotification> shown = m_shown;
    co_return shown;
}

void MemoryNotificationCenter::removeDelivered(const QStringList& requestIdentifiers)
{
    m_removals.push_back(requestIdentifiers);
    std::erase_if(m_shown, [&requestIdentifiers](const DeliveredNotification& notification) {
        return requestIdentifiers.contains(notification.requestIdentifier);
    });
}

} // namespace tandrel
