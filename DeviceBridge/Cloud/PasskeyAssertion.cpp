#include "DeviceBridge/Cloud/PasskeyAssertion.h"

#include "DeviceBridge/Cloud/Base64URL.h"

namespace tandrel {

PasskeyAssertion PasskeyAssertion::from(const PasskeyCeremony::Assertion& answer)
{
    return { answer.credentialID, answer.clientDataJSON, answer.authenticatorData, answer.signature,
        answer.userHandle, answer.prfFirst };
}

JSONValue PasskeyAssertion::toJSON() const
{
    JSONObject response {
        { QStringLiteral("clientDataJSON"), Base64URL::encode(clientDataJSON) },
        { QStringLiteral("authenticatorData"), Base64URL::encode(authenticatorData) },
        { QStringLiteral("signature"), Base64URL::encode(signature) },
    };
    if (userHandle)
        response.emplace(QStringLiteral("userHandle"), Base64URL::encode(*userHandle));
    JSONObject credential {
        { QStringLiteral("id"), Base64URL::encode(credentialID) },
        { QStringLiteral("type"), QStringLiteral("public-key") },
        { QStringLiteral("response"), std::move(response) },
    };
    if (prfFirst)
        credential.emplace(QStringLiteral("prf"), JSONValue::object({ { QStringLiteral("first"), Base64URL::encode(*prfFirst) } }));
    return credential;
}

} // namespace tandrel
