#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <vector>

namespace tandrel {

// A notification of this app that the system still shows.
struct DeliveredNotification {
    QString requestIdentifier;
    QString threadIdentifier;

    bool operator==(const DeliveredNotification&) const = default;
};

// The system notification centre, as far as the relay uses it.
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;
    virtual QCoro::Task<std::vector<DeliveredNotification>> delivered() = 0;
    // One request that takes the delivered notifications with these request identifiers away.
    virtual void removeDelivered(const QStringList& requestIdentifiers) = 0;
};

} // namespace tandrel
