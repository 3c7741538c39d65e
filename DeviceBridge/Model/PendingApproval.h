#pragma once

#include "DeviceBridge/Model/Job.h"

#include <QString>

namespace tandrel {

// A job offered to this device for a person's decision, with the digest the service computed for it.
struct PendingApproval {
    Job job;
    QString digest;

    const QString& id() const { return job.id; }

    bool operator==(const PendingApproval&) const = default;
    static PendingApproval fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

} // namespace tandrel
