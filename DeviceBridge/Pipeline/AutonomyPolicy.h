#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Pipeline/AutonomyLevel.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace tandrel {

// The account's autonomy settings: a level per category and the actions that run without asking.
struct AutonomyPolicy {
    qint64 v = 1; // format version
    std::map<QString, AutonomyLevel> levels; // by category id; a category without one uses the default
    QStringList alwaysAllow; // action ids, in the person's order
    std::optional<double> updatedAt; // the service's time stamp

    bool operator==(const AutonomyPolicy&) const = default;

    // Lenient field by field: only a value that is not an object fails; a field that is missing or of
    // the wrong type takes its default, and a level text that is not a level is dropped.
    static AutonomyPolicy fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

} // namespace tandrel
