#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/JobResult.h"

namespace tandrel {

// A stored answer and until when it matters (milliseconds since 1970).
struct LedgerEntry {
    JobResult result;
    double expiresAt = 0;

    bool operator==(const LedgerEntry&) const = default;
    static LedgerEntry fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

} // namespace tandrel
