#include "DeviceBridge/Cloud/PasskeyOptions.h"

#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/JSONValue.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

const QString challenge = QStringLiteral("Y2hhbGxlbmdl"); // "challenge"

JSONValue publicKey(std::initializer_list<std::pair<QString, JSONValue>> extra)
{
    JSONObject object { { QStringLiteral("challenge"), challenge }, { QStringLiteral("rpId"), "example.test" } };
    for (const auto& [key, value] : extra)
        object.insert_or_assign(key, value);
    return object;
}

QString failure(PasskeyOptions::Mode mode, const JSONValue& value)
{
    try {
        PasskeyOptions::make(mode, value);
    } catch (const BridgeError& error) {
        EXPECT_EQ(error.kind(), BridgeError::Kind::malformed);
        return error.detail();
    }
    return QStringLiteral("(no failure)");
}

} // namespace

TEST(PasskeyOptions, ReadsEveryFieldOfAFullValue)
{
    const auto options = PasskeyOptions::make(PasskeyOptions::Mode::create,
        publicKey({ { "allowCredentials", JSONValue::array({ JSONValue::object({ { "id", "AQI" } }) }) },
            { "prfSalt", "c2FsdA" }, { "user", JSONValue::object({ { "id", "dXNlcg" }, { "name", "ada" }, { "displayName", "Ada" } }) } }));
    EXPECT_EQ(options.mode, PasskeyOptions::Mode::create);
    EXPECT_EQ(options.challenge, QByteArray("challenge"));
    EXPECT_EQ(options.challengeText, challenge);
    EXPECT_EQ(options.rpId, QStringLiteral("example.test"));
    EXPECT_EQ(options.allowCredentials, std::vector<QByteArray> { QByteArray("\x01\x02") });
    EXPECT_EQ(options.prfSalt, QByteArray("salt"));
    EXPECT_EQ(options.userID, QByteArray("user"));
    EXPECT_EQ(options.userName, QStringLiteral("ada"));
}

TEST(PasskeyOptions, FailsWithTheMessageOfTheFirstMissingPart)
{
    const QString noChallenge = QStringLiteral("passkey options without a challenge");
    const QString noParty = QStringLiteral("passkey options without a relying party");
    const QString noUser = QStringLiteral("passkey create options without a user");
    const auto get = PasskeyOptions::Mode::get;
    const auto create = PasskeyOptions::Mode::create;
    const struct {
        const char* name;
        PasskeyOptions::Mode mode;
        JSONValue value;
        QString message;
    } cases[] = {
        { "publicKey is a list", get, JSONValue::array({ publicKey({}) }), noChallenge },
        { "empty challenge", get, publicKey({ { "challenge", "" } }), noChallenge },
        { "challenge not Base64URL", get, publicKey({ { "challenge", "a=" } }), noChallenge },
        { "challenge a number", get, publicKey({ { "challenge", 5 } }), noChallenge },
        { "challenge missing and no party", get, JSONValue::object({}), noChallenge },
        { "empty rpId does not fall back to rp", get,
            publicKey({ { "rpId", "" }, { "rp", JSONValue::object({ { "id", "example.test" } }) } }), noParty },
        { "rp without id", get, JSONValue::object({ { "challenge", challenge }, { "rp", JSONValue::object({}) } }), noParty },
        { "create without a user", create, publicKey({}), noUser },
        { "create with a display name but no id", create,
            publicKey({ { "user", JSONValue::object({ { "displayName", "Ada" } }) } }), noUser },
        { "create with an id that is not Base64URL", create,
            publicKey({ { "user", JSONValue::object({ { "id", "%%" } }) } }), noUser },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(c.mode, c.value), c.message);
    }
}

TEST(PasskeyOptions, AbsorbsOddPartsItCanDoWithout)
{
    const auto fromRp = PasskeyOptions::make(PasskeyOptions::Mode::get,
        JSONValue::object({ { "challenge", challenge }, { "rp", JSONValue::object({ { "id", "rp.test" } }) } }));
    EXPECT_EQ(fromRp.rpId, QStringLiteral("rp.test"));
    EXPECT_TRUE(fromRp.allowCredentials.empty());
    EXPECT_FALSE(fromRp.userID);
    EXPECT_FALSE(fromRp.userName);

    const auto odd = PasskeyOptions::make(PasskeyOptions::Mode::get,
        publicKey({ { "allowCredentials",
                        JSONValue::array({ "AQI", JSONValue::object({}), JSONValue::object({ { "id", "!" } }),
                            JSONValue::object({ { "id", "" } }), JSONValue::object({ { "id", "AQI" } }) }) },
            { "prfSalt", "a=" }, { "user", JSONValue::object({ { "id", 3 }, { "displayName", "Ada" } }) } }));
    EXPECT_EQ(odd.allowCredentials, (std::vector<QByteArray> { QByteArray(), QByteArray("\x01\x02") }));
    EXPECT_FALSE(odd.prfSalt);
    EXPECT_FALSE(odd.userID);
    EXPECT_EQ(odd.userName, QStringLiteral("Ada"));

    const auto notAList = PasskeyOptions::make(PasskeyOptions::Mode::get, publicKey({ { "allowCredentials", "AQI" } }));
    EXPECT_TRUE(notAList.allowCredentials.empty());
}

TEST(PasskeyOptions, ModeWireTextsAreExact)
{
    EXPECT_EQ(fromWire<PasskeyOptions::Mode>(u"get"), PasskeyOptions::Mode::get);
    EXPECT_EQ(fromWire<PasskeyOptions::Mode>(u"create"), PasskeyOptions::Mode::create);
    EXPECT_FALSE(fromWire<PasskeyOptions::Mode>(u"Get"));
    EXPECT_EQ(toWire(PasskeyOptions::Mode::create), QStringLiteral("create"));
}
