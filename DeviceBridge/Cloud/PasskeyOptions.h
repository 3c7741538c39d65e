#pragma once

#include "DeviceBridge/Model/JSONValue.h"
#include "DeviceBridge/Model/WireEnum.h"
#include "Platform/PasskeyCeremony.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace tandrel {

// What the service asks the platform authenticator to do, read from the "publicKey" value of its
// options answer.
struct PasskeyOptions {
    using Mode = PasskeyCeremony::Mode;

    Mode mode = Mode::get;
    QByteArray challenge;
    QString challengeText; // as sent, echoed back as the answer's "challenge"
    QString rpId;
    std::vector<QByteArray> allowCredentials;
    std::optional<QByteArray> prfSalt;
    std::optional<QByteArray> userID;
    std::optional<QString> userName;

    // Throws BridgeError::malformed when the value lacks a challenge, a relying party, or (to
    // create) a user.
    static PasskeyOptions make(Mode mode, const JSONValue& publicKey);

    PasskeyCeremony::Request ceremonyRequest() const;

    bool operator==(const PasskeyOptions&) const = default;
};

// "get" and "create".
std::span<const WireName<PasskeyOptions::Mode>> wireNames(PasskeyOptions::Mode);

} // namespace tandrel
