#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "Platform/PasskeyCeremony.h"

#include <QByteArray>

#include <optional>

namespace tandrel {

// The answer of a creation ceremony, sent to the service as a public-key credential.
struct PasskeyRegistration {
    QByteArray credentialID;
    QByteArray clientDataJSON;
    QByteArray attestationObject;
    std::optional<bool> prfEnabled; // absent when the authenticator said nothing of the PRF extension
    std::optional<QByteArray> prfFirst;

    static PasskeyRegistration from(const PasskeyCeremony::Registration& answer);
    JSONValue toJSON() const;

    bool operator==(const PasskeyRegistration&) const = default;
};

} // namespace tandrel
