/*
 * Exercises the account client from passkey sign-in through pairing, connect requests, sign-out
 * and account deletion, with real HTTP requests to a local test service. A software authenticator
 * signs the challenges and a small relying party verifies them, so the main pairing test covers
 * the whole exchange; most others replace the service's replies with fixed ones. The client writes
 * to two token stores that the fixture shares with it, one for the session and one for the device,
 * and much of the checking concerns which of them changes after a success or a failure. The
 * recorded requests show what was sent, and that nothing was sent where a call must stop early.
 */
#include "DeviceBridge/Cloud/AppConnectAPI.h"

#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "support/Await.h"
#include "support/SoftwarePasskeyAuthenticator.h"
#include "support/TestService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tandrel {
// GoogleTest finds this printer by argument-dependent lookup, so it has to be in the namespace of
// BridgeError. It makes failed comparisons readable, with "-" standing for an absent code.
static void PrintTo(const BridgeError& error, std::ostream* out)
{
    *out << "BridgeError(" << int(error.kind()) << ", " << error.status() << ", " << error.detail().toStdString() << ", "
         << error.code().value_or(QStringLiteral("-")).toStdString() << ")";
}
} // namespace tandrel

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Twenty-two characters, including both - and _, the two that URL-safe base64 adds to letters and
// digits. The test of malformed ids derives a too short and a too long id from it.
const QString requestID = QStringLiteral("Ab0-_cdEFghIJklMNopQRs");
// These records are spliced as raw JSON into larger replies, so they must stay complete objects.
// The curly apostrophe also takes a character outside ASCII through the client.
const QByteArray deviceRecord = R"({"id":"d1","name":"Ada’s Mac","platform":"macos","createdAt":1700000000000,"hub":false})";
const QByteArray accountRecord = R"({"id":"acc1","label":"Home"})";

QString b64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QJsonObject jsonBody(const RecordedRequest& request)
{
    // A body that is not a JSON object becomes an empty object, so later lookups give empty values
    // and the comparisons fail instead of the parsing.
    return QJsonDocument::fromJson(request.body).object();
}

// The BridgeError a call fails with; a failure of any other kind fails the test.
template <typename T>
std::optional<BridgeError> bridgeError(QCoro::Task<T>&& task)
{
    try {
        awaitTask(std::move(task));
    } catch (const BridgeError& error) {
        return error;
    }
    // The call succeeded. Comparing this empty result with an expected BridgeError then fails the
    // test, so callers need no separate check.
    return std::nullopt;
}

// The relying party's side of the account service over the test service: it issues sign-in
// options with a fresh challenge and accepts a session only for an assertion that verifies against
// the passkey's public key.
class RelyingParty {
public:
    // The handlers capture this and run later, whenever a request arrives. The object must
    // therefore stay at its address and outlive the requests, and they read its members at that
    // time, so setMode also affects handlers registered earlier.
    RelyingParty(TestService& service, SoftwarePasskeyAuthenticator& authenticator, QByteArray credentialID)
        : m_authenticator(authenticator)
        , m_credentialID(std::move(credentialID))
    {
        service.on("POST", "/app/v1/session/options", [this](const RecordedRequest&) {
            // The counter makes each challenge different yet predictable: the first is "11111111",
            // the second "22222222". The pairing test relies on the first value when it spells out
            // the expected body.
            m_challenge = QByteArray::number(++m_issued).repeated(8);
            const QJsonObject publicKey {
                { "challenge", b64(m_challenge) },
                { "rpId", "127.0.0.1" },
                { "allowCredentials", QJsonArray { QJsonObject { { "id", b64(m_credentialID) }, { "type", "public-key" } } } },
                { "userVerification", "required" },
                { "user", QJsonObject { { "id", b64("user-1") }, { "name", "ada" } } },
            };
            return Reply::json(200, QJsonDocument(QJsonObject { { "mode", m_mode }, { "publicKey", publicKey } }).toJson());
        });
        service.on("POST", "/app/v1/session", [this](const RecordedRequest& request) {
            const QJsonObject body = jsonBody(request);
            const QJsonObject credential = body.value("credential").toObject();
            const QJsonObject response = credential.value("response").toObject();
            // The browser-style credential carries its binary parts as URL-safe base64 text; this
            // turns one member of the response back into bytes.
            const auto bytes = [&](const char* key) {
                return QByteArray::fromBase64(response.value(QLatin1String(key)).toString().toLatin1(), QByteArray::Base64UrlEncoding);
            };
            const QByteArray id = QByteArray::fromBase64(credential.value("id").toString().toLatin1(), QByteArray::Base64UrlEncoding);
            // An outdated challenge or a foreign passkey is turned away before any signature
            // check, so the verdict then keeps its previous text.
            if (body.value("challenge").toString() != b64(m_challenge) || id != m_credentialID)
                return Reply::json(400, R"({"error":"Unknown challenge or passkey.","code":"bad_challenge"})");
            m_verdict = SoftwarePasskeyAuthenticator::verifyAssertion(m_authenticator.publicKey(id), "127.0.0.1",
                m_challenge, bytes("clientDataJSON"), bytes("authenticatorData"), bytes("signature"));
            // An empty verdict means the assertion verified; otherwise it holds the reason, which
            // tests read through verdict() because the reply does not reveal it.
            if (!m_verdict.isEmpty())
                return Reply::json(401, R"({"error":"The passkey did not verify."})");
            return Reply::json(200, m_sessionReply);
        });
    }

    void setMode(const char* mode) { m_mode = QString::fromLatin1(mode); }
    const QString& verdict() const { return m_verdict; }

private:
    // Held by reference, so the authenticator has to outlive this object.
    SoftwarePasskeyAuthenticator& m_authenticator;
    QByteArray m_credentialID;
    QString m_mode = QStringLiteral("get");
    QByteArray m_challenge;
    int m_issued = 0;
    // Starts non-empty so that a test expecting an empty verdict cannot pass unless a session
    // request really got as far as the signature check.
    QString m_verdict = QStringLiteral("(nothing verified)");
    // One reply carries both a session token and a device token, which is what lets a single
    // sign-in request also pair the device.
    const QByteArray m_sessionReply = R"({"token":"session-1","account":)" + accountRecord + R"(,"device":)" + deviceRecord
        + R"(,"deviceToken":"device-1","aiConnected":true})";
};

// A store that can neither read nor keep a token, as a locked keychain.
class RefusingTokenStore : public TokenStore {
public:
    // The error is deliberately not a BridgeError, so a test can tell whether the client passed it
    // on or replaced it with one of its own.
    std::optional<QString> load() override { throw std::runtime_error("the store refused"); }
    void save(const QString&) override { throw std::runtime_error("the store refused"); }
    void remove() override { }
};

// Members are constructed in the order they are declared, and that order matters: the passkey
// comes from the authenticator, the relying party needs the service, the authenticator and the
// passkey, and the client needs the service address and both stores.
class AppConnectAPITest : public ::testing::Test {
protected:
    // The ceremony as the app runs it: the platform's answer turned into the client's record.
    AppConnectAPI::SignIn ceremony()
    {
        // The options are taken by value so that they live in the coroutine's own frame across the
        // suspension. The captured this belongs to the lambda object, which therefore has to exist
        // until the coroutine has finished.
        return [this](PasskeyOptions options) -> QCoro::Task<std::optional<PasskeyAssertion>> {
            // Counted before the authenticator is asked, so a ceremony that it refuses counts too;
            // a count of 0 proves the callback was never called.
            ++signIns;
            const auto answer = co_await authenticator.perform(options.ceremonyRequest());
            co_return PasskeyAssertion::from(std::get<PasskeyCeremony::Assertion>(answer));
        };
    }
    AppConnectAPI::SignIn noPasskey()
    {
        return [this](PasskeyOptions) -> QCoro::Task<std::optional<PasskeyAssertion>> {
            ++signIns;
            // An empty answer is not an error: pairing reports it as the outcome noPasskey.
            co_return std::nullopt;
        };
    }
    // Options and an assertion for calls whose answer the test service does not check.
    std::pair<PasskeyOptions, PasskeyAssertion> signedAnswer()
    {
        // The options are made locally, so this helper adds nothing to the service's recorded
        // requests, and tests may count those without allowing for it.
        const auto options = PasskeyOptions::make(PasskeyOptions::Mode::get,
            JSONValue::object({ { "challenge", "Y2hhbGxlbmdl" }, { "rpId", "127.0.0.1" } }));
        const auto answer = awaitTask(authenticator.perform(options.ceremonyRequest()));
        return { options, PasskeyAssertion::from(std::get<PasskeyCeremony::Assertion>(answer)) };
    }

    TestService service;
    SoftwarePasskeyAuthenticator authenticator { QStringLiteral("127.0.0.1") };
    QByteArray credentialID = authenticator.addPasskey("user-1");
    RelyingParty relyingParty { service, authenticator, credentialID };
    // Both stores start empty and are shared with the client, so a test can plant a token before a
    // call and read afterwards what the client kept or removed.
    std::shared_ptr<MemoryTokenStore> session = std::make_shared<MemoryTokenStore>(std::nullopt);
    std::shared_ptr<MemoryTokenStore> deviceTokens = std::make_shared<MemoryTokenStore>(std::nullopt);
    AppConnectAPI api { service.url(), std::make_shared<NetworkTransport>(), session, deviceTokens };
    int signIns = 0;
};

} // namespace

TEST_F(AppConnectAPITest, PairsThisDeviceThroughAPasskeySignInTheServiceVerifies)
{
    const AppConnectAPI::Device mac { QStringLiteral("Ada’s Mac"), DevicePlatform::macos };
    const auto outcome = awaitTask(api.pairWithExistingAccount(mac, ceremony()));

    // This shows that the signature was really checked against the public key; a session reply
    // alone would not prove it when handlers are replaced.
    EXPECT_EQ(relyingParty.verdict(), QString());
    ASSERT_FALSE(outcome.isNoPasskey());
    EXPECT_EQ(outcome.pairing->account, (AppAccount { "acc1", QStringLiteral("Home"), std::nullopt }));
    ASSERT_TRUE(outcome.pairing->device);
    EXPECT_EQ(outcome.pairing->device->id, QStringLiteral("d1"));
    EXPECT_TRUE(outcome.pairing->aiConnected);
    EXPECT_FALSE(outcome.pairing->pairError);
    EXPECT_EQ(session->load(), QStringLiteral("session-1"));
    EXPECT_EQ(deviceTokens->load(), QStringLiteral("device-1"));
    EXPECT_EQ(signIns, 1);
    EXPECT_EQ(authenticator.lastRequest()->relyingParty, QStringLiteral("127.0.0.1"));
    // The allowed credential ids must arrive decoded to the original bytes, since the
    // authenticator looks up its passkey by them.
    EXPECT_EQ(authenticator.lastRequest()->allowedCredentials, std::vector { credentialID });

    // Exactly two requests: one for the options and one that signs in and pairs together.
    ASSERT_EQ(service.requests().size(), 2u);
    const RecordedRequest& options = service.requests()[0];
    EXPECT_EQ(options.line, "POST /app/v1/session/options HTTP/1.1");
    EXPECT_EQ(options.body, "{}");
    const RecordedRequest& signIn = service.requests()[1];
    EXPECT_EQ(signIn.line, "POST /app/v1/session HTTP/1.1");
    EXPECT_EQ(signIn.header("Content-Type"), "application/json");
    EXPECT_EQ(signIn.header("Accept"), "application/json");
    EXPECT_FALSE(signIn.header("Authorization"));
    EXPECT_FALSE(signIn.header("X-Tandrel-App"));

    // The exact text, with the credential as the authenticator produced it.
    const QJsonObject sent = jsonBody(signIn).value("credential").toObject().value("response").toObject();
    // The comparison is on the whole text, so it fixes the key order, the absence of spaces and
    // the apostrophe as plain UTF-8. The signature and the data it covers are copied from the sent
    // body, because the test cannot predict them; the challenge is the relying party's first,
    // "11111111". The multi-argument form of arg fills all places in one pass, so a value is never
    // searched for markers.
    const QString expected = QStringLiteral(R"({"challenge":"%1","credential":{"id":"%2","response":{"authenticatorData":"%3",)"
                                            R"("clientDataJSON":"%4","signature":"%5","userHandle":"%6"},"type":"public-key"},)"
                                            R"("device":{"name":"Ada’s Mac","platform":"macos"}})")
                                 .arg(b64("11111111"), b64(credentialID), sent.value("authenticatorData").toString(),
                                     sent.value("clientDataJSON").toString(), sent.value("signature").toString(), b64("user-1"));
    EXPECT_EQ(QString::fromUtf8(signIn.body), expected);

    // Both tokens now serve: the account calls carry the session, the device calls the device token.
    service.on("POST", "/app/v1/requests/" + requestID.toLatin1() + "/decline", Reply::json(200, "{}"));
    awaitTask(api.decline(requestID));
    EXPECT_EQ(service.requests().back().header("Authorization"), "Bearer session-1");
    // This second client reads the same device store that pairing wrote to, so it proves that the
    // saved token is the one used for device calls.
    const DeviceAPI device { service.url(), std::make_shared<NetworkTransport>(), deviceTokens };
    awaitTask(device.agentControl());
    EXPECT_EQ(service.requests().back().path(), "/device/agent-control");
    EXPECT_EQ(service.requests().back().header("Authorization"), "Bearer device-1");
}

TEST_F(AppConnectAPITest, AnAssertionThatDoesNotVerifyOpensNoSession)
{
    relyingParty.setMode("get");
    auto tampered = [this](PasskeyOptions options) -> QCoro::Task<std::optional<PasskeyAssertion>> {
        const auto answer = co_await authenticator.perform(options.ceremonyRequest());
        auto assertion = PasskeyAssertion::from(std::get<PasskeyCeremony::Assertion>(answer));
        // Authenticator data begins with a 32-byte hash of the relying party id and one byte of
        // flags, so bytes 33 to 36 hold the counter and 36 is its last byte. The signature covers
        // it, so one flipped bit spoils the signature while the hash and flags stay valid.
        assertion.authenticatorData[36] = char(assertion.authenticatorData[36] ^ 1); // the sign count
        co_return assertion;
    };
    // An earlier session is planted so that the test can tell "left alone" from "cleared"; with an
    // empty store both would look the same.
    session->save(QStringLiteral("earlier"));
    const auto error = bridgeError(api.pairWithExistingAccount({ "Mac", DevicePlatform::macos }, tampered));
    EXPECT_EQ(relyingParty.verdict(), QStringLiteral("the signature does not verify"));
    ASSERT_TRUE(error);
    // Not an authorised call: its 401 is an ordinary refusal and touches no token.
    EXPECT_EQ(*error, BridgeError::http(401, QStringLiteral("The passkey did not verify.")));
    EXPECT_EQ(session->load(), QStringLiteral("earlier"));
    EXPECT_FALSE(deviceTokens->load());
}

TEST_F(AppConnectAPITest, TheAuthenticatorRefusesAnyRelyingPartyButTheService)
{
    // Registering the same method and path again replaces the relying party's handler for this
    // test.
    service.on("POST", "/app/v1/session/options",
        Reply::json(200, R"({"mode":"get","publicKey":{"challenge":"Y2hhbGxlbmdl","rpId":"evil.test"}})"));
    try {
        awaitTask(api.pairWithExistingAccount({ "Mac", DevicePlatform::macos }, ceremony()));
        ADD_FAILURE() << "signed for another relying party";
    } catch (const PasskeyCeremonyError& error) {
        // The ceremony's own error reaches the caller unchanged instead of being wrapped in a
        // BridgeError.
        EXPECT_EQ(error.code(), PasskeyCeremonyError::Failed);
    }
    // Only the options were requested; no session request follows a failed ceremony.
    EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(AppConnectAPITest, PairingStopsAfterTheOptionsWhenThereIsNothingToSign)
{
    // Pairing with an existing account needs options for signing in. An answer that asks to create
    // a passkey is refused before the callback runs, hence the count of 0 below.
    relyingParty.setMode("create");
    const auto create = bridgeError(api.pairWithExistingAccount({ "Mac", DevicePlatform::macos }, ceremony()));
    EXPECT_EQ(create, BridgeError::malformed(QStringLiteral("expected sign-in options")));
    EXPECT_EQ(signIns, 0);
    EXPECT_EQ(service.requests().size(), 1u);

    relyingParty.setMode("get");
    const auto outcome = awaitTask(api.pairWithExistingAccount({ "Mac", DevicePlatform::macos }, noPasskey()));
    EXPECT_EQ(outcome, ExistingAccountPairing::noPasskey());
    EXPECT_EQ(signIns, 1);
    // The recorded requests add up over the test: one options request from the refused attempt and
    // one from this attempt, with no session request after either.
    EXPECT_EQ(service.requests().size(), 2u);
    EXPECT_FALSE(session->load());
}

TEST_F(AppConnectAPITest, OptionsRequestsAndTheAnswersTheyAccept)
{
    awaitTask(api.sessionOptions(false));
    awaitTask(api.sessionOptions(true));
    EXPECT_EQ(service.requests()[0].body, "{}");
    EXPECT_EQ(service.requests()[1].body, R"({"create":true})");
    service.on("POST", "/app/v1/account/delete/options",
        Reply::json(200, R"({"mode":"get","publicKey":{"challenge":"Y2hhbGxlbmdl","rpId":"127.0.0.1"}})"));
    EXPECT_EQ(awaitTask(api.deleteAccountOptions()).challengeText, QStringLiteral("Y2hhbGxlbmdl"));
    EXPECT_EQ(service.requests().back().body, "{}");
    // The options for deletion are fetched with no session in the store, so this call neither
    // needs nor sends one.
    EXPECT_FALSE(service.requests().back().header("Authorization"));

    // Valid JSON of the wrong shape gives one fixed malformed error whatever is missing, and the
    // mode is matched with its exact letter case. Text that is not JSON at all fails differently,
    // with a DecodingError, as checked after the loop.
    const QByteArray publicKey = R"({"challenge":"Y2hhbGxlbmdl","rpId":"127.0.0.1"})";
    const struct {
        const char* name;
        QByteArray reply;
        std::optional<PasskeyOptions::Mode> mode;
    } cases[] = {
        { "get", R"({"mode":"get","publicKey":)" + publicKey + "}", PasskeyOptions::Mode::get },
        { "create with a user", R"({"mode":"create","publicKey":{"challenge":"Y2hhbGxlbmdl","rpId":"a","user":{"id":"dQ"}}})", PasskeyOptions::Mode::create },
        { "mode in capitals", R"({"mode":"Get","publicKey":)" + publicKey + "}", std::nullopt },
        { "no mode", R"({"publicKey":)" + publicKey + "}", std::nullopt },
        { "no publicKey", R"({"mode":"get"})", std::nullopt },
        { "an array", "[" + publicKey + "]", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mode) {
            EXPECT_EQ(AppConnectAPI::decodeOptions(c.reply).mode, *c.mode);
        } else {
            try {
                AppConnectAPI::decodeOptions(c.reply);
                ADD_FAILURE() << "accepted";
            } catch (const BridgeError& error) {
                EXPECT_EQ(error, BridgeError::malformed(QStringLiteral("passkey options")));
            }
        }
    }
    EXPECT_THROW(AppConnectAPI::decodeOptions("not json"), DecodingError);
}

TEST_F(AppConnectAPITest, SignInAndRegistrationSaveTheSessionTokenOnly)
{
    // One signed answer serves several sign-ins here, since the fixed replies do not check the
    // challenge.
    const auto [options, assertion] = signedAnswer();
    service.on("POST", "/app/v1/session", Reply::json(200, R"({"token":"s-2","account":)" + accountRecord + R"(,"canReuseICloud":true})"));
    const auto signedIn = awaitTask(api.signIn(options, assertion));
    EXPECT_TRUE(signedIn.canReuseICloud);
    EXPECT_EQ(session->load(), QStringLiteral("s-2"));
    EXPECT_TRUE(api.isSignedIn());
    EXPECT_FALSE(deviceTokens->load());
    // The keys come back sorted. There is no "device" key because a plain sign-in does not ask for
    // pairing.
    EXPECT_EQ(jsonBody(service.requests().back()).keys(), (QStringList { "challenge", "credential" }));

    // std::get throws unless the authenticator answers these create options with a registration,
    // so a wrong kind of answer fails the test here.
    const auto created = std::get<PasskeyCeremony::Registration>(awaitTask(authenticator.perform(
        PasskeyOptions::make(PasskeyOptions::Mode::create,
            JSONValue::object({ { "challenge", "Y2hhbGxlbmdl" }, { "rpId", "127.0.0.1" }, { "prfSalt", "c2FsdA" },
                { "user", JSONValue::object({ { "id", "dQ" }, { "name", "ada" } }) } }))
            .ceremonyRequest())));
    service.on("POST", "/app/v1/session", Reply::json(200, R"({"token":"s-3","account":)" + accountRecord + "}"));
    // The options still come from the earlier signing answer, which the fixed reply accepts. This
    // reply omits canReuseICloud, and absence reads as false.
    EXPECT_FALSE(awaitTask(api.registerPasskey(options, PasskeyRegistration::from(created))).canReuseICloud);
    EXPECT_EQ(session->load(), QStringLiteral("s-3"));
    const QJsonObject credential = jsonBody(service.requests().back()).value("credential").toObject();
    EXPECT_TRUE(credential.value("response").toObject().contains("attestationObject"));
    EXPECT_EQ(credential.value("prf").toObject().value("enabled"), true);

    // A reply must pass as a whole before its token is saved. An empty token is malformed, and a
    // missing account is a decoding error even though "s-4" is a usable token, so the store keeps
    // "s-3" through both.
    service.on("POST", "/app/v1/session", Reply::json(200, R"({"token":"","account":)" + accountRecord + "}"));
    EXPECT_EQ(bridgeError(api.signIn(options, assertion)), BridgeError::malformed(QStringLiteral("empty session")));
    EXPECT_EQ(session->load(), QStringLiteral("s-3"));
    service.on("POST", "/app/v1/session", Reply::json(200, R"({"token":"s-4"})"));
    EXPECT_THROW(awaitTask(api.signIn(options, assertion)), DecodingError);
    EXPECT_EQ(session->load(), QStringLiteral("s-3"));
}

TEST_F(AppConnectAPITest, SignInAndPairSavesTheDeviceTokenOnlyWithADevice)
{
    const auto [options, assertion] = signedAnswer();
    // The object is left open on purpose; each case appends its own members and the closing brace.
    const QByteArray head = R"({"token":"s","account":)" + accountRecord;
    const QString notPaired = QStringLiteral("This device was not paired. Try again, or pair with a code.");
    const struct {
        const char* name;
        QByteArray reply;
        bool paired;
        // The pairing error reported to the caller. It is dropped when a device and a usable token
        // arrive, taken from the service when pairing failed with a reason, and otherwise filled
        // with the client's own sentence.
        std::optional<QString> pairError;
    } cases[] = {
        { "device and token", head + R"(,"device":)" + deviceRecord + R"(,"deviceToken":"t"})", true, std::nullopt },
        { "device, token and a pair error", head + R"(,"device":)" + deviceRecord + R"(,"deviceToken":"t","pairError":"x"})", true, std::nullopt },
        { "device without token", head + R"(,"device":)" + deviceRecord + "}", false, notPaired },
        { "device with an empty token", head + R"(,"device":)" + deviceRecord + R"(,"deviceToken":""})", false, notPaired },
        { "token without device", head + R"(,"deviceToken":"t","pairError":"Device limit reached."})", false, QStringLiteral("Device limit reached.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the token of the previous case, which would otherwise hide whether this one saved
        // anything.
        deviceTokens->remove();
        service.on("POST", "/app/v1/session", Reply::json(200, c.reply));
        const auto pairing = awaitTask(api.signInAndPair(options, assertion, std::nullopt, { "Mac", DevicePlatform::macos }));
        EXPECT_EQ(pairing.device.has_value(), c.paired);
        EXPECT_EQ(pairing.pairError, c.pairError);
        EXPECT_EQ(deviceTokens->load(), c.paired ? std::optional(QStringLiteral("t")) : std::nullopt);
        // The session is kept in every case, because the sign-in itself succeeded even where the
        // pairing did not.
        EXPECT_EQ(session->load(), QStringLiteral("s"));
    }

    // When both an assertion and a registration are given, the assertion is the one sent: the
    // credential id checked below is its id, not "r".
    const auto registration = PasskeyRegistration { "r", "c", "a", std::nullopt, std::nullopt };
    awaitTask(api.signInAndPair(options, assertion, registration, { "iPad", DevicePlatform::ipados }));
    const QJsonObject body = jsonBody(service.requests().back());
    EXPECT_EQ(body.value("credential").toObject().value("id").toString(), b64(assertion.credentialID));
    EXPECT_EQ(body.value("device").toObject(), (QJsonObject { { "name", "iPad" }, { "platform", "ipados" } }));

    const auto count = service.requests().size();
    // With neither answer there is nothing to send, so the call fails before any request and the
    // count stays the same.
    EXPECT_EQ(bridgeError(api.signInAndPair(options, std::nullopt, std::nullopt, { "Mac", DevicePlatform::macos })),
        BridgeError::malformed(QStringLiteral("no passkey answer")));
    EXPECT_EQ(service.requests().size(), count);
}

TEST_F(AppConnectAPITest, ARefusedSessionSignsOutAndLeavesTheDevicePaired)
{
    deviceTokens->save(QStringLiteral("device-1"));
    const auto count = service.requests().size();
    EXPECT_EQ(bridgeError(api.request(requestID)), BridgeError::notSignedIn());
    // A stored but empty token is treated like a missing one; neither leads to a request.
    session->save(QString());
    EXPECT_EQ(bridgeError(api.approvalOptions(requestID)), BridgeError::notSignedIn());
    EXPECT_EQ(service.requests().size(), count);

    session->save(QStringLiteral("stale"));
    service.on("GET", "/app/v1/requests/" + requestID.toLatin1(), Reply::json(401, R"({"error":"Session expired."})"));
    // On a call that carries the session, a 401 removes the stored token and becomes notSignedIn,
    // so the service's own words are not passed on. The device token is independent of the session
    // and stays.
    EXPECT_EQ(bridgeError(api.request(requestID)), BridgeError::notSignedIn());
    EXPECT_EQ(service.requests().back().header("Authorization"), "Bearer stale");
    EXPECT_FALSE(session->load());
    EXPECT_FALSE(api.isSignedIn());
    EXPECT_EQ(deviceTokens->load(), QStringLiteral("device-1"));
}

TEST_F(AppConnectAPITest, RefusalsCarryTheServiceWordsOrTheClientFallback)
{
    // Declining is an account call, so without a session it would stop before reaching the replies
    // under test.
    session->save(QStringLiteral("s"));
    const QByteArray path = "/app/v1/requests/" + requestID.toLatin1() + "/decline";
    const struct {
        const char* name;
        Reply reply;
        // A missing message is replaced by one naming the status, while a code on its own is kept.
        // One member of the wrong type discards the whole body: in the last case the valid code
        // "c" is lost with the mistyped error.
        BridgeError error;
    } cases[] = {
        { "error and code", Reply::json(403, R"({"error":"Not yours.","code":"forbidden"})"), BridgeError::http(403, "Not yours.", QStringLiteral("forbidden")) },
        { "code only", Reply::json(500, R"({"code":"oops"})"), BridgeError::http(500, "The server answered 500.", QStringLiteral("oops")) },
        { "not JSON", Reply { 502, "<html>bad gateway</html>", {} }, BridgeError::http(502, "The server answered 502.") },
        { "mistyped member", Reply::json(400, R"({"error":5,"code":"c"})"), BridgeError::http(400, "The server answered 400.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.on("POST", path, c.reply);
        EXPECT_EQ(bridgeError(api.decline(requestID)), c.error);
    }
    // Other refusals, 403 included, do not sign the user out; only a 401 does.
    EXPECT_EQ(session->load(), QStringLiteral("s"));
}

TEST_F(AppConnectAPITest, SignOutForgetsTheSessionWhateverTheServiceSays)
{
    deviceTokens->save(QStringLiteral("device-1"));
    // With no session stored there is nothing to end at the service, so no request goes out.
    awaitTask(api.signOut());
    EXPECT_TRUE(service.requests().empty());

    session->save(QStringLiteral("s"));
    service.on("DELETE", "/app/v1/session", Reply::json(500, "{}"));
    // The 500 reply does not surface as an error: the local session is removed in any case, so the
    // user is never stuck signed in.
    awaitTask(api.signOut());
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].line, "DELETE /app/v1/session HTTP/1.1");
    EXPECT_EQ(service.requests()[0].header("Authorization"), "Bearer s");
    EXPECT_FALSE(service.requests()[0].header("Content-Type"));
    EXPECT_FALSE(session->load());
    EXPECT_EQ(deviceTokens->load(), QStringLiteral("device-1"));
}

TEST_F(AppConnectAPITest, AccountDeletionEndsBothTokensOrAsksToCancelFirst)
{
    const auto [options, assertion] = signedAnswer();
    session->save(QStringLiteral("s"));
    deviceTokens->save(QStringLiteral("d"));

    // A 409 with the code cancel_first is returned as a result, not thrown, and carries the
    // service's words and the address of the account page. The next case shows that a 409 with
    // another code remains an ordinary error.
    service.on("POST", "/app/v1/account/delete",
        Reply::json(409, R"({"error":"Cancel your subscription first.","code":"cancel_first"})"));
    const auto refused = awaitTask(api.deleteAccount(options, assertion));
    EXPECT_EQ(refused, (AccountDeletion { AccountDeletion::CancelSubscriptionFirst { "Cancel your subscription first.", service.url("/account") } }));
    // A session is stored, yet it is not sent; the signed assertion in the body stands for the
    // account.
    EXPECT_FALSE(service.requests().back().header("Authorization"));
    EXPECT_EQ(jsonBody(service.requests().back()).value("challenge").toString(), options.challengeText);

    service.on("POST", "/app/v1/account/delete", Reply::json(409, R"({"error":"Busy.","code":"busy"})"));
    EXPECT_EQ(bridgeError(api.deleteAccount(options, assertion)), BridgeError::http(409, "Busy.", QStringLiteral("busy")));
    // A success status is not enough: unless "ok" is true the deletion is not believed, and both
    // tokens stay in place.
    service.on("POST", "/app/v1/account/delete", Reply::json(200, R"({"ok":false})"));
    EXPECT_EQ(bridgeError(api.deleteAccount(options, assertion)), BridgeError::malformed(QStringLiteral("account delete")));
    EXPECT_EQ(session->load(), QStringLiteral("s"));
    EXPECT_EQ(deviceTokens->load(), QStringLiteral("d"));

    service.on("POST", "/app/v1/account/delete", Reply::json(200, R"({"ok":true,"cancelledSubscriptions":2})"));
    // The 2 is the reply's count of cancelled subscriptions; the second number has no member in
    // this reply and falls back to 0.
    EXPECT_EQ(awaitTask(api.deleteAccount(options, assertion)), (AccountDeletion { AccountDeletion::Deleted { 2, 0 } }));
    EXPECT_FALSE(session->load());
    EXPECT_FALSE(deviceTokens->load());
}

TEST_F(AppConnectAPITest, ConnectCallsCheckTheRequestIDBeforeSendingAnything)
{
    // With a session in place, a failure can only come from the check of the id, not from being
    // signed out.
    session->save(QStringLiteral("s"));
    const auto [options, assertion] = signedAnswer();
    // The first id has the right length of 22 but holds characters that would change the request
    // path, so length alone cannot be the test. The second is one character short, and the third
    // begins with a valid id, so the whole text has to match.
    for (const QString& bad : { QStringLiteral("../../account/delete!!"), requestID.left(21), requestID + "/x", QString() }) {
        SCOPED_TRACE(bad.toStdString());
        const auto malformed = BridgeError::malformed(QStringLiteral("request id"));
        EXPECT_EQ(bridgeError(api.request(bad)), malformed);
        EXPECT_EQ(bridgeError(api.approvalOptions(bad)), malformed);
        EXPECT_EQ(bridgeError(api.approve(bad, options, assertion, std::nullopt, std::nullopt)), malformed);
        EXPECT_EQ(bridgeError(api.decline(bad)), malformed);
    }
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(AppConnectAPITest, FetchesARequestAndItsApprovalOptions)
{
    session->save(QStringLiteral("s"));
    const QByteArray path = "/app/v1/requests/" + requestID.toLatin1();
    service.on("GET", path, Reply::json(200, R"({"clientName":"Notes Agent","match":7,"scopes":["notes"]})"));
    const auto found = awaitTask(api.request(requestID));
    ASSERT_TRUE(found);
    // The number 7 in the reply becomes text padded to two digits.
    EXPECT_EQ(found->match, QStringLiteral("07"));
    EXPECT_EQ(service.requests().back().line, "GET " + path + " HTTP/1.1");
    EXPECT_TRUE(service.requests().back().body.isEmpty());

    service.on("GET", path, Reply::json(404, R"({"error":"No such request."})"));
    // A 404 is an expected answer and gives an empty result, while the 410 below is raised as an
    // error with the service's message.
    EXPECT_EQ(awaitTask(api.request(requestID)), std::nullopt);
    service.on("GET", path, Reply::json(410, R"({"error":"Expired."})"));
    EXPECT_EQ(bridgeError(api.request(requestID)), BridgeError::http(410, "Expired."));

    service.on("POST", path + "/options",
        Reply::json(200, R"({"mode":"get","publicKey":{"challenge":"Y2hhbGxlbmdl","rp":{"id":"127.0.0.1"}}})"));
    // This reply names the relying party as an object with an id instead of the flat "rpId"; both
    // forms end up in the same field.
    EXPECT_EQ(awaitTask(api.approvalOptions(requestID)).rpId, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(service.requests().back().body, "{}");
    EXPECT_EQ(service.requests().back().header("Authorization"), "Bearer s");
}

TEST_F(AppConnectAPITest, ApprovalSendsThePairingRequestAndSavesOnlyAUsableDeviceToken)
{
    session->save(QStringLiteral("s"));
    const auto [options, assertion] = signedAnswer();
    const QByteArray path = "/app/v1/requests/" + requestID.toLatin1() + "/approve";
    service.on("POST", path, Reply::json(200, R"({"ok":true})"));
    // The letter e followed by a combining accent counts as one character but takes two UTF-16
    // units. Eighty of them are 160 units and the cut at 60 characters leaves 120, so cutting by
    // units would give a shorter name and could split a letter from its accent.
    const QString accented = QStringLiteral("e\u0301"); // one character of two code units
    const QString eighty = accented.repeated(80);
    const struct {
        const char* name;
        std::optional<AppConnectAPI::Device> pairAs;
        std::optional<QString> deviceName;
        // An empty object here means that no device was sent, since a missing member also reads as
        // an empty object. A device to pair as takes precedence over a name, which is then not
        // sent at all.
        QJsonObject device;
        std::optional<QString> sentName;
    } cases[] = {
        { "pair as and a name", AppConnectAPI::Device { "Mac", DevicePlatform::macos }, QStringLiteral("Other"),
            QJsonObject { { "name", "Mac" }, { "platform", "macos" } }, std::nullopt },
        { "an empty name", std::nullopt, QString(""), {}, std::nullopt },
        { "neither", std::nullopt, std::nullopt, {}, std::nullopt },
        { "a long name, cut in characters", std::nullopt, eighty, {}, accented.repeated(60) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        awaitTask(api.approve(requestID, options, assertion, c.pairAs, c.deviceName));
        const QJsonObject body = jsonBody(service.requests().back());
        EXPECT_EQ(body.value("challenge").toString(), options.challengeText);
        EXPECT_EQ(body.value("device").toObject(), c.device);
        // The presence check tells a name that was not sent from one sent as an empty string; an
        // empty name must be left out.
        EXPECT_EQ(body.contains("deviceName") ? std::optional(body.value("deviceName").toString()) : std::nullopt, c.sentName);
    }

    service.on("POST", path, Reply::json(200, R"({"ok":true,"device":)" + deviceRecord + R"(,"token":"","pairError":"x"})"));
    const auto emptyToken = awaitTask(api.approve(requestID, options, assertion, std::nullopt, std::nullopt));
    // A device without a usable token counts as not paired, so it is dropped from the result and
    // nothing is saved, but the service's pairing error is kept.
    EXPECT_EQ(emptyToken, (ConnectApproval { false, std::nullopt, QStringLiteral("x") }));
    EXPECT_FALSE(deviceTokens->load());

    service.on("POST", path, Reply::json(200, R"({"ok":true,"deviceOnly":true,"device":)" + deviceRecord + R"(,"token":"t"})"));
    const auto paired = awaitTask(api.approve(requestID, options, assertion, AppConnectAPI::Device { "Mac", DevicePlatform::macos }, std::nullopt));
    EXPECT_TRUE(paired.deviceOnly);
    EXPECT_TRUE(paired.device);
    EXPECT_FALSE(paired.pairError);
    EXPECT_EQ(deviceTokens->load(), QStringLiteral("t"));

    // Cleared so that the empty store at the end proves the refused approval saved nothing,
    // although its reply contains a device and a token.
    deviceTokens->remove();
    service.on("POST", path, Reply::json(200, R"({"ok":false,"device":)" + deviceRecord + R"(,"token":"t"})"));
    // The service answered 200, but "ok" is false, so the client itself makes this a 409 with its
    // own wording.
    EXPECT_EQ(bridgeError(api.approve(requestID, options, assertion, std::nullopt, std::nullopt)),
        BridgeError::http(409, QStringLiteral("This request was already answered.")));
    EXPECT_FALSE(deviceTokens->load());
}

TEST_F(AppConnectAPITest, TokenStoreFailuresArePassedOnAndUndoNothing)
{
    const auto [options, assertion] = signedAnswer();
    // Only the device store refuses; the session store works, so the failure comes after the
    // sign-in has been accepted.
    const AppConnectAPI refusing { service.url(), std::make_shared<NetworkTransport>(), session, std::make_shared<RefusingTokenStore>() };
    try {
        awaitTask(refusing.pairWithExistingAccount({ "Mac", DevicePlatform::macos }, ceremony()));
        ADD_FAILURE() << "paired without keeping the device token";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the store refused");
    }
    // The session had already been saved when the device token failed, and it is not rolled back:
    // the user stays signed in without a paired device.
    EXPECT_EQ(session->load(), QStringLiteral("session-1"));

    // A session that cannot be read counts as signed out, and an account call fails with the store's error.
    const AppConnectAPI locked { service.url(), std::make_shared<NetworkTransport>(), std::make_shared<RefusingTokenStore>(), deviceTokens };
    EXPECT_FALSE(locked.isSignedIn());
    const auto count = service.requests().size();
    try {
        awaitTask(locked.decline(requestID));
        ADD_FAILURE() << "sent without a readable session";
    } catch (const BridgeError&) {
        // Tested ahead of the general handler below so that a substituted BridgeError is reported
        // as such.
        ADD_FAILURE() << "the store's error was replaced";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "the store refused");
    }
    // The token is read before anything is sent, so an unreadable store leaves the request count
    // unchanged.
    EXPECT_EQ(service.requests().size(), count);
}

TEST_F(AppConnectAPITest, KeepsThePathOfTheBaseAddress)
{
    // The client must append its paths to the base path rather than replace it; otherwise these
    // requests would miss the handlers registered under /svc.
    const AppConnectAPI underPath { service.url("/svc"), std::make_shared<NetworkTransport>(), session, deviceTokens };
    service.on("POST", "/svc/app/v1/session/options",
        Reply::json(200, R"({"mode":"get","publicKey":{"challenge":"Y2hhbGxlbmdl","rpId":"127.0.0.1"}})"));
    awaitTask(underPath.sessionOptions(false));
    service.on("POST", "/svc/app/v1/account/delete", Reply::json(409, R"({"code":"cancel_first"})"));
    const auto [options, assertion] = signedAnswer();
    // The address of the account page keeps the base path as well, and a reply without an "error"
    // text falls back to the sentence naming the status.
    EXPECT_EQ(awaitTask(underPath.deleteAccount(options, assertion)),
        (AccountDeletion { AccountDeletion::CancelSubscriptionFirst { "The server answered 409.", service.url("/svc/account") } }));
}

TEST_F(AppConnectAPITest, ACallOutlivesTheCopyOfTheClientItWasMadeOn)
{
    auto call = [this] {
        // The copy is destroyed when the lambda returns, while the call is still waiting for the
        // service, and the temporary sign-in callback goes with it. The running call therefore has
        // to own whatever it uses later, such as the stores and the callback.
        const AppConnectAPI copy = api;
        return copy.pairWithExistingAccount({ "Mac", DevicePlatform::macos }, ceremony());
    };
    EXPECT_FALSE(awaitTask(call()).isNoPasskey());
    // The device token is saved only after the session reply, so its presence shows that the call
    // ran to its end without the copy.
    EXPECT_EQ(deviceTokens->load(), QStringLiteral("device-1"));
}
