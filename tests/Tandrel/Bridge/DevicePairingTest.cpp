/*
 * Tests DevicePairing, the part below BridgeGlue that trades a code or a passkey for tokens. Each
 * call to the fixture's pairing() builds a fresh object over the same two token stores, log and
 * service, so what one call stores can be seen after it is gone. A sign-in first fetches options
 * from the service, then runs the passkey sheet, and posts to the session path only if the sheet
 * gave a usable answer. The object returns an outcome or throws; apart from a sheet that did not
 * open, the cases here leave the log empty.
 */
#include "Tandrel/Bridge/DevicePairing.h"

#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "Platform/UnavailablePasskeyCeremony.h"
#include "Tandrel/Activity/ActivityLog.h"
#include "Tandrel/Bridge/LogLines.h"
#include "Tandrel/Texts/UserMessage.h"
#include "support/Await.h"
#include "support/SoftwarePasskeyAuthenticator.h"
#include "support/TestService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// The rpId matches the host given to the software authenticators in these tests.
const QByteArray signInOptions = R"({"mode":"get","publicKey":{"challenge":"Y2hhbGxlbmdl","rpId":"127.0.0.1"}})";
// A bare member like the one below, without braces, for splicing into a larger answer.
const QByteArray account = R"("account":{"id":"acc1"})";
const QByteArray device = R"("device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false})";

// A passkey sheet that ends as the test says.
class ScriptedCeremony : public PasskeyCeremony {
public:
    // An error code makes the sheet fail with it; no value makes it succeed with the wrong kind of
    // answer.
    explicit ScriptedCeremony(std::optional<int> error)
        : m_error(error)
    {
    }
    QCoro::Task<Answer> perform(Request) override
    {
        // Thrown inside a coroutine, so the exception is kept in the task and comes out where the
        // sign-in awaits it.
        if (m_error)
            throw PasskeyCeremonyError(*m_error);
        // A registration is a valid answer of a sheet but not of a sign-in, so the caller has to
        // turn it down.
        co_return Registration { "id", "client data", "attestation", std::nullopt, std::nullopt };
    }

private:
    std::optional<int> m_error;
};

class DevicePairingTest : public testing::Test {
protected:
    // The default sheet cannot open, which suits the tests of pairing by code because they never
    // ask for one.
    DevicePairing pairing(std::shared_ptr<PasskeyCeremony> passkeys = std::make_shared<UnavailablePasskeyCeremony>())
    {
        const auto transport = std::make_shared<NetworkTransport>();
        // The app API gets both stores because a sign-in fills both, while the device API works
        // with the device token alone.
        return DevicePairing(DeviceAPI(service.url(), transport, deviceTokens),
            AppConnectAPI(service.url(), transport, sessionTokens, deviceTokens), std::move(passkeys), log, "Tandrel");
    }

    QStringList lines() const { return logLines(*log); }

    QTemporaryDir folder;
    std::shared_ptr<ActivityLog> log = std::make_shared<ActivityLog>(folder.path());
    TestService service;
    std::shared_ptr<MemoryTokenStore> deviceTokens = std::make_shared<MemoryTokenStore>();
    std::shared_ptr<MemoryTokenStore> sessionTokens = std::make_shared<MemoryTokenStore>();
};

} // namespace

TEST_F(DevicePairingTest, ACodeStoresTheTokenAndARefusalIsThrownUnchanged)
{
    service.on("POST", "/device/pair", Reply::json(200, "{" + device + R"(,"token":"secret-device-token"})"));
    // The temporary object lives until the full expression ends, so it is still there while the
    // task is awaited.
    awaitTask(pairing().pair("abcd 2345", "Studio"));
    EXPECT_EQ(deviceTokens->load(), QStringLiteral("secret-device-token"));
    EXPECT_TRUE(log->entries().empty()) << "pairing by code logs nothing itself";

    // The first half left a token behind. Without this step the last check could not tell that the
    // refusal stored nothing.
    deviceTokens->remove();
    service.on("POST", "/device/pair", Reply::json(404, R"({"error":"No such code."})"));
    try {
        awaitTask(pairing().pair("ABCD2345", "Studio"));
        ADD_FAILURE() << "a refused code went through";
    } catch (const BridgeError& error) {
        EXPECT_EQ(error.status(), 404);
    }
    EXPECT_FALSE(deviceTokens->load());
}

TEST_F(DevicePairingTest, APasskeyThatSignsInStoresBothTokens)
{
    auto authenticator = std::make_shared<SoftwarePasskeyAuthenticator>(QStringLiteral("127.0.0.1"));
    authenticator->addPasskey("user-1");
    service.on("POST", "/app/v1/session/options", Reply::json(200, signInOptions));
    service.on("POST", "/app/v1/session",
        Reply::json(
            200, "{\"token\":\"s\"," + account + "," + device + R"(,"deviceToken":"device-1","aiConnected":true})"));

    EXPECT_EQ(awaitTask(pairing(authenticator).signIn("Studio")), SignInOutcome::connected(true));
    EXPECT_EQ(deviceTokens->load(), QStringLiteral("device-1"));
    EXPECT_EQ(sessionTokens->load(), QStringLiteral("s"));
    EXPECT_EQ(authenticator->ceremonies(), 1);
    // BridgeGlue writes a connected line for the same sign-in; here the log must stay empty so
    // that the line is not written twice.
    EXPECT_TRUE(log->entries().empty()) << "the after-pairing steps are the caller's";
    EXPECT_NE(
        service.requests("/app/v1/session").front().body.indexOf(R"("device":{"name":"Studio","platform":"macos"})"),
        -1);
}

TEST_F(DevicePairingTest, HereThePasskeySheetCannotOpenAndThePairingCodeServes)
{
    service.on("POST", "/app/v1/session/options", Reply::json(200, signInOptions));
    // A sheet that cannot open is not a failure but noPasskey, and the reason goes to the log with
    // its number.
    EXPECT_EQ(awaitTask(pairing().signIn("Studio")), SignInOutcome::noPasskey());
    EXPECT_EQ(lines(), QStringList { "pairing: The passkey sheet did not open (Apple sign-in error 1004)" });
    // The one request is for the options. The session path is never reached.
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_FALSE(deviceTokens->load());
    EXPECT_FALSE(sessionTokens->load());
}

TEST_F(DevicePairingTest, EveryOtherEndOfTheSheetHasItsOutcome)
{
    service.on("POST", "/app/v1/session/options", Reply::json(200, signInOptions));
    // Built with the same function that words errors for the user, so the test checks which error
    // is shown without fixing its wording.
    const QString notASignIn
        = userMessage(std::make_exception_ptr(BridgeError::malformed("expected a sign-in")), "Tandrel");
    // Each row pairs an end of the sheet with its outcome and log lines. A sheet that may not be
    // shown is logged, but a person closing it is an ordinary choice and leaves no line.
    const struct {
        const char* name;
        std::optional<int> error;
        SignInOutcome outcome;
        QStringList lines;
    } cases[] = {
        { "needs a sheet it may not show", PasskeyCeremonyError::NotInteractive, SignInOutcome::noPasskey(),
            { "pairing: The passkey sheet did not open (Apple sign-in error 1005)" } },
        { "closed by the person", PasskeyCeremonyError::Canceled, SignInOutcome::cancelled(), {} },
        { "a registration instead", std::nullopt, SignInOutcome::failed(notASignIn), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the rows, so the line of the first would otherwise show up in the
        // second.
        log->clear();
        EXPECT_EQ(awaitTask(pairing(std::make_shared<ScriptedCeremony>(c.error)).signIn("Studio")), c.outcome);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_FALSE(deviceTokens->load());
    }
    // Checked after the loop for the three rows together: none of these ends may post a sign-in to
    // the service.
    EXPECT_EQ(service.requests("/app/v1/session").size(), 0u);
}

TEST_F(DevicePairingTest, TheServiceNotPairingFailsWithItsText)
{
    auto authenticator = std::make_shared<SoftwarePasskeyAuthenticator>(QStringLiteral("127.0.0.1"));
    authenticator->addPasskey("user-1");
    service.on("POST", "/app/v1/session/options", Reply::json(200, signInOptions));
    // The request succeeds with 200 and a session token, but pairError replaces the device and its
    // token. The outcome must therefore follow the body and not the status, and carry the
    // service's text as it stands.
    service.on("POST", "/app/v1/session",
        Reply::json(200, "{\"token\":\"s\"," + account + R"(,"pairError":"This account has too many devices."})"));
    EXPECT_EQ(awaitTask(pairing(authenticator).signIn("Studio")),
        SignInOutcome::failed("This account has too many devices."));
    EXPECT_FALSE(deviceTokens->load());
}
