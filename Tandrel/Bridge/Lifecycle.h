#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tandrel {

class SystemEvents;

// Keeps the live link honest across the machine's life: a liveness check every 30 s while online
// (otherwise the connection's own back-off retries), a nudge when the network comes back or the
// machine wakes, and a stop when it goes to sleep.
class Lifecycle : public QObject {
    Q_OBJECT
public:
    // The link as it is at the moment of each call: the bridge may replace its connection.
    struct Link {
        std::function<bool()> isOnline;
        std::function<void()> nudge;
        std::function<void()> stop;
    };

    static constexpr std::chrono::milliseconds defaultRecheck { 30'000 };

    Lifecycle(Link link, SystemEvents* events, std::chrono::milliseconds recheckEvery = defaultRecheck,
        QObject* parent = nullptr);

private:
    void recheck();
    void reachabilityChanged(bool reachable);

    Link m_link;
    QTimer m_timer;
    bool m_reachable = true;
};

} // namespace tandrel
