#pragma once

#include <QObject>

namespace tandrel {

// What the life-cycle monitor hears of the machine: the network path and sleep and wake. This base
// class raises nothing by itself; tests emit its signals, and `HostSystemEvents` feeds them from the
// machine.
class SystemEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void reachabilityChanged(bool reachable);
    void aboutToSleep();
    void wokeUp();
};

} // namespace tandrel
