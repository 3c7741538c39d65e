#pragma once

#include "Tandrel/Bridge/SystemEvents.h"

namespace tandrel {

// Reachability from QNetworkInformation (no backend, or an unknown state, counts as reachable) and
// sleep and wake from logind's PrepareForSleep on the system bus, where there is one.
class HostSystemEvents : public SystemEvents {
    Q_OBJECT
public:
    explicit HostSystemEvents(QObject* parent = nullptr);

private slots:
    void prepareForSleep(bool sleeping);
};

} // namespace tandrel
