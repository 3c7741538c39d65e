#pragma once

#include "MacBridge/AppleTV/AppleTVDevice.h"
#include "MacKit/Companion/CompanionConnection.h"
#include "MacKit/Companion/CompanionPairSetup.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tandrel {

// A pair-setup that has shown its code and waits, with its open connection, for the second call.
struct PendingPairing {
    AppleTVDevice device;
    std::shared_ptr<CompanionPairSetup> setup;
    std::shared_ptr<CompanionConnection> connection;
    double started = 0; // milliseconds, by the pending list's clock
};

// The pairings waiting for their codes, at most one per Apple TV and for at most 300 seconds.
// Lives on the event loop; no operation awaits, so none interleaves with another.
class PendingPairings {
public:
    using Clock = std::function<double()>; // milliseconds
    static constexpr double longestWait = 300'000;

    explicit PendingPairings(Clock clock);

    // Replaces (and closes) a pairing already waiting for the same device, then prunes.
    void add(PendingPairing pairing);
    // Prunes, then removes and gives the one pairing whose device has the name (blanks around it
    // ignored, letter case too), or the only one waiting when no name is given; none otherwise.
    std::optional<PendingPairing> take(const std::optional<QString>& name);
    // Closes and drops every pairing that has waited more than 300 seconds.
    void prune();

    int count() const { return int(m_items.size()); }

private:
    Clock m_clock;
    QMap<QString, PendingPairing> m_items;
};

} // namespace tandrel
