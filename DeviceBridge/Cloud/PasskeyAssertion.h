#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "Platform/PasskeyCeremony.h"

#include <QByteArray>

#include <optional>

namespace tandrel {

// The answer of a sign-in ceremony, sent to the service as a public-key credential.
struct PasskeyAssertion {
    QByteArray credentialID;
    QByteArray clientDataJSON;
    QByteArray authenticatorData;
    QByteArray signature;
    std::optional<QByteArray> userHandle;
    std::optional<QByteArray> prfFirst; // the PRF extension's output for the first input

    static PasskeyAssertion from(const PasskeyCeremony::Assertion& answer);
    JSONValue toJSON() const;

    bool operator==(const PasskeyAssertion&) const = default;
};

} // namespace tandrel
