#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QString>

#include <optional>

namespace tandrel {

// The one step the service asks the phone to relay for a job: a speaker, a shortcut and its input.
struct RelayStep {
    std::optional<QString> speaker;
    std::optional<QString> shortcut;
    std::optional<QString> input;

    // An input alone is nothing to relay.
    bool isEmpty() const { return !speaker && !shortcut; }
    // Compact JSON for the relay, keys sorted; an input without a shortcut is left out.
    QString jsonText() const;

    bool operator==(const RelayStep&) const = default;
    static RelayStep fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

} // namespace tandrel
