#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandrel {

// An AI client's request to connect to the person's account. Read tolerantly: only a missing
// client name or match number fails it; every other oddity leaves its field empty.
struct ConnectRequest {
    // Where the request came from.
    struct From {
        std::optional<QString> city;
        std::optional<QString> region;
        std::optional<QString> country;
        std::optional<QString> browser;

        static From fromJSON(const JSONValue& json);
        JSONValue toJSON() const;
        bool operator==(const From&) const = default;
    };

    QString clientName;
    QStringList scopes;
    QString match; // the number the requesting computer shows, for the person to compare
    std::optional<From> from;
    std::optional<QString> origin;
    std::optional<QDateTime> expiresAt;
    bool directory = false;

    QString question() const;

    static ConnectRequest fromJSON(const JSONValue& json);
    JSONValue toJSON() const;

    bool operator==(const ConnectRequest&) const = default;
};

} // namespace tandrel
