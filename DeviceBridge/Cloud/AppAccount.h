#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QString>

#include <optional>

namespace tandrel {

// The person's account as the service describes it.
struct AppAccount {
    QString id;
    std::optional<QString> label;
    std::optional<QString> appleAccount;

    // Presence alone decides: an empty text is shown as it is.
    QString displayName() const;

    static AppAccount fromJSON(const JSONValue& json);
    JSONValue toJSON() const;

    bool operator==(const AppAccount&) const = default;
};

} // namespace tandrel
