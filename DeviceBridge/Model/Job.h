#pragma once

#include "DeviceBridge/Model/Approval.h"
#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/JobKind.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandrel {

// A job as the service sends it. Identified by its id.
struct Job {
    QString id;
    JobKind kind;
    JSONObject args;
    bool needsConfirm = false;
    // Milliseconds since 1970-01-01 UTC.
    double expiresAt = 0;
    std::optional<Approval> approval;
    std::optional<bool> autonomous;
    std::optional<bool> quiet;
    std::optional<QStringList> held;

    // Whether anything holds the job back: `held` is present and not empty.
    bool isHeld() const { return held && !held->isEmpty(); }
    QDateTime expiryDate() const;

    bool operator==(const Job&) const = default;
    static Job fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

} // namespace tandrel
