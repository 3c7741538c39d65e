#include "DeviceBridge/Cloud/PasskeyRegistration.h"

#include "DeviceBridge/Cloud/Base64URL.h"

namespace tandrel {

PasskeyRegistration PasskeyRegistration::from(const PasskeyCeremony::Registration& answer)
{
    return { answer.credentialID, answer.clientDataJSON, answer.attestationObject, answer.prfEnabled, answer.prfFirst };
}

JSONValue PasskeyRegistration::toJSON() const
{
    JSONObject credential {
        { QStringLiteral("id"), Base64URL::encode(credentialID) },
        { QStringLiteral("type"), QStringLiteral("public-key") },
        { QStringLiteral("response"),
            JSONValue::object({
                { QStringLiteral("clientDataJSON"), Base64URL::encode(clientDataJSON) },
                { QStringLiteral("attestationObject"), Base64URL::encode(attestationObject) },
            }) },
    };
    if (prfEnabled || prfFirst) {
        // An output for the first input proves the extension works even when it was not reported.
        JSONObject prf { { QStringLiteral("enabled"), prfEnabled.value_or(true) } };
        if (prfFirst)
            prf.emplace(QStringLiteral("first"), Base64URL::encode(*prfFirst));
        credential.emplace(QStringLiteral("prf"), std::move(prf));
    }
    return credential;
}

} // namespace tandrel
