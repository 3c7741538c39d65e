#pragma once

#include "DeviceBridge/Model/JSONValue.h"

#include <QString>

#include <optional>

namespace tandrel {

// A claim on a job that has not finished: when it was (last) claimed, until when it matters, and
// how far it got. The stage stays text, so a stage this version does not know loads and saves as it was.
struct LedgerMark {
    double startedAt = 0;
    double expiresAt = 0;
    std::optional<QString> stage;

    bool operator==(const LedgerMark&) const = default;
    static LedgerMark fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

} // namespace tandrel
