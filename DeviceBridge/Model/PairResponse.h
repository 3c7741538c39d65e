#pragma once

#include "DeviceBridge/Model/PairedDevice.h"

#include <QString>

namespace tandrel {

// The answer to pairing with a code: this device as registered, and its token (a secret).
struct PairResponse {
    PairedDevice device;
    QString token;

    bool operator==(const PairResponse&) const = default;
    static PairResponse fromJSON(const JSONValue& value);
    JSONValue toJSON() const;
};

} // namespace tandrel
