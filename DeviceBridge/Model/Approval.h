#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WireEnum.h"

#include <QString>

namespace tandrel {

// A decision a person already made on another device, carried inside a job.
struct Approval {
    enum class Decision { approved, declined };

    Decision decision = Decision::approved;
    QString deviceId;
    double at = 0;

    bool operator==(const Approval&) const = default;
    static Approval fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

std::span<const WireName<Approval::Decision>> wireNames(Approval::Decision);

} // namespace tandrel
