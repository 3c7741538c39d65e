#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Pipeline/AutonomyCatalog.h"
#include "DeviceBridge/Pipeline/SendAsk.h"
#include "DeviceBridge/Pipeline/StandingOrder.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tandrel {

// The editing model of the autonomy settings: the person's choices turned into a new policy. Every
// operation returns a changed copy; one that cannot apply returns none. `paused` is the screen's
// own memory of paused orders and never goes to the service.
class StandingOrders {
public:
    // Keeps only the paused ids that are offerable and not always allowed.
    StandingOrders(AutonomyCatalog catalog, QSet<QString> paused = {});

    const AutonomyCatalog& catalog() const { return m_catalog; }
    const AutonomyPolicy& policy() const { return m_catalog.policy; }
    const QSet<QString>& paused() const { return m_paused; }

    QList<StandingOrder> rows() const;

    std::optional<StandingOrders> creating(const QString& id) const;
    std::optional<StandingOrders> pausing(const QString& id) const;
    std::optional<StandingOrders> resuming(const QString& id) const;
    StandingOrders deleting(const QString& id) const;

    // None for a category the catalog does not list. The default level is stored as no entry.
    std::optional<StandingOrders> settingLevel(AutonomyLevel level, const QString& category) const;
    // The one level every category has, if they all have the same one.
    std::optional<AutonomyLevel> askLevel() const;
    StandingOrders settingAskLevel(AutonomyLevel level) const;

    bool asksBefore(SendAsk channel) const;
    StandingOrders settingAskBefore(SendAsk channel, bool ask) const;
    // Whether the new orders stop asking before a channel that these ask before.
    bool loosens(const StandingOrders& to) const;

    // The body of the request that saves the settings: levels and always-allowed ids only.
    JSONValue body() const;

    bool operator==(const StandingOrders&) const = default;

private:
    // A copy whose always-allow list gained `added` and lost `removed`, rebuilt in a stable order.
    StandingOrders changingAlwaysAllow(const QStringList& added, const QStringList& removed) const;

    AutonomyCatalog m_catalog;
    QSet<QString> m_paused;
};

// Whether loosening the settings is checked before it is saved.
struct LooseningCheck {
    static constexpr bool enabled = true;
};

} // namespace tandrel
