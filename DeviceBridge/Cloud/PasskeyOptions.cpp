#include "DeviceBridge/Cloud/PasskeyOptions.h"

#include "DeviceBridge/Cloud/Base64URL.h"
#include "DeviceBridge/Model/BridgeError.h"

namespace tandrel {

namespace {

std::optional<QByteArray> decodedText(const JSONValue* value)
{
    if (!value || !value->string())
        return std::nullopt;
    return Base64URL::decode(*value->string());
}

const QString* text(const JSONValue* value)
{
    return value ? value->string() : nullptr;
}

} // namespace

constexpr WireName<PasskeyOptions::Mode> modeNames[] {
    { PasskeyOptions::Mode::get, u"get" },
    { PasskeyOptions::Mode::create, u"create" },
};

std::span<const WireName<PasskeyOptions::Mode>> wireNames(PasskeyOptions::Mode)
{
    return modeNames;
}

PasskeyOptions PasskeyOptions::make(Mode mode, const JSONValue& publicKey)
{
    PasskeyOptions options;
    options.mode = mode;

    const JSONValue* challenge = publicKey.find(QStringLiteral("challenge"));
    const auto challengeBytes = decodedText(challenge);
    if (!challengeBytes || challengeBytes->isEmpty())
        throw BridgeError::malformed(QStringLiteral("passkey options without a challenge"));
    options.challenge = *challengeBytes;
    options.challengeText = *challenge->string();

    // An "rpId" that is present but empty does not fall back to "rp".
    const QString* rpId = text(publicKey.find(QStringLiteral("rpId")));
    if (!rpId) {
        const JSONValue* rp = publicKey.find(QStringLiteral("rp"));
        rpId = rp ? text(rp->find(QStringLiteral("id"))) : nullptr;
    }
    if (!rpId || rpId->isEmpty())
        throw BridgeError::malformed(QStringLiteral("passkey options without a relying party"));
    options.rpId = *rpId;

    if (const JSONValue* list = publicKey.find(QStringLiteral("allowCredentials")); list && list->array()) {
        for (const JSONValue& element : *list->array()) {
            if (auto bytes = decodedText(element.find(QStringLiteral("id"))))
                options.allowCredentials.push_back(std::move(*bytes));
        }
    }

    options.prfSalt = decodedText(publicKey.find(QStringLiteral("prfSalt")));

    if (const JSONValue* user = publicKey.find(QStringLiteral("user")); user && user->isObject()) {
        options.userID = decodedText(user->find(QStringLiteral("id")));
        const QString* name = text(user->find(QStringLiteral("name")));
        if (!name)
            name = text(user->find(QStringLiteral("displayName")));
        if (name)
            options.userName = *name;
    }

    if (mode == Mode::create && !options.userID)
        throw BridgeError::malformed(QStringLiteral("passkey create options without a user"));
    return options;
}

PasskeyCeremony::Request PasskeyOptions::ceremonyRequest() const
{
    return {
        .mode = mode,
        .relyingParty = rpId,
        .challenge = challenge,
        .allowedCredentials = allowCredentials,
        .prfSalt = prfSalt,
        .userID = userID,
        .userName = userName,
    };
}

} // namespace tandrel
