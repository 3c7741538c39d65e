#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Pipeline/AutonomyLevel.h"
#include "DeviceBridge/Pipeline/AutonomyPolicy.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tandrel {

// The autonomy settings as the service offers them for editing: the current policy, what may be
// chosen, and what always asks whatever the settings. Decoded only, and strictly.
struct AutonomyCatalog {
    struct Choice {
        QString id;
        QString label;

        bool operator==(const Choice&) const = default;
        static Choice fromJSON(const JSONValue& value);
    };
    // An action that may be made to run without asking: a job kind or another action of the service.
    struct Action {
        QString id;
        QString category;
        QString label;

        bool operator==(const Action&) const = default;
        static Action fromJSON(const JSONValue& value);
    };
    struct AlwaysAsk {
        QStringList kinds;
        QStringList homeCharacteristics; // carried, not used on the device

        bool operator==(const AlwaysAsk&) const = default;
        static AlwaysAsk fromJSON(const JSONValue& value);
    };

    AutonomyPolicy policy;
    QList<Choice> levels;
    AutonomyLevel defaultLevel = AutonomyLevel::sends;
    QList<Choice> categories;
    QList<Action> allowable;
    AlwaysAsk alwaysAsk;

    bool operator==(const AutonomyCatalog&) const = default;
    static AutonomyCatalog fromJSON(const JSONValue& value);

    // The allowable actions that may be offered as standing orders: never one that always asks, a
    // hard-tap kind or a keychain kind.
    QList<Action> offerable() const;
    bool isOfferable(const QString& id) const;
    bool isAllowable(const QString& id) const;
    bool hasCategory(const QString& id) const;
    AutonomyLevel level(const QString& category) const;
};

} // namespace tandrel
