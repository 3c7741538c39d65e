/*
 * Checks the sentence a person reads for an error, from exceptions made by hand and from real
 * pairing attempts. The first two tests pass an exception pointer straight to the function that
 * words it. The last one runs the device API over a network transport against a local service,
 * catches what pairing throws and words that, while it captures standard error to see what was
 * logged. Pairing has a wording function of its own, which differs from the general one where the
 * service refuses a code.
 */
#include "Tandrel/Texts/UserMessage.h"

#include "DeviceBridge/Cloud/DeviceAPI.h"
#include "DeviceBridge/Cloud/HTTPTransport.h"
#include "DeviceBridge/Cloud/MemoryTokenStore.h"
#include "DeviceBridge/Cloud/NetworkTransport.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Scripts/ScriptGuard.h"
#include "MacKit/Scripts/ScriptLibrary.h"
#include "support/Await.h"
#include "support/TestService.h"

#include <QSslError>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tandrel;
using namespace tandrel::test;

namespace {

// Keeps the error's concrete type, which the wording depends on; taking it as a std::exception
// would slice it.
template <typename Error>
std::exception_ptr thrown(Error error)
{
    return std::make_exception_ptr(std::move(error));
}

// An exception whose text is empty, to reach the general fallback sentence.
struct Silent : std::exception {
    const char* what() const noexcept override { return ""; }
};

} // namespace

// Errors with words of their own show them, and so does a refusal such as 403. A 429 and a 503
// hide the service's text ("slow down", "busy") behind a fixed sentence, and a 400 without text
// gets a general one. A TransportError built without a kind reads as being unable to reach the
// service; Kind::other does not blame the connection. The last row holds an int, which has no
// what() to show.
TEST(UserMessageTest, OneSentenceForEveryError)
{
    const struct {
        const char* name;
        std::exception_ptr error;
        QString expected;
    } cases[] = {
        { "executor error", thrown(ExecutorError("Shortcuts isn't available on this computer.", ErrorCode::unsupported)),
            "Shortcuts isn't available on this computer." },
        { "script refusal", thrown(ScriptGuard::Refusal("A script can't address Keychain Access.")), "A script can't address Keychain Access." },
        { "action error", thrown(ActionError("Safari isn't open.")), "Safari isn't open." },
        { "script library", thrown(ScriptLibrary::LibraryError::duplicate("Backup")), "A script named “Backup” already exists." },
        { "not paired", thrown(BridgeError::notPaired()), "This Mac isn't connected any more. Connect it again in Settings." },
        { "not signed in", thrown(BridgeError::notSignedIn()), "Sign in first, then try again." },
        { "not an approver", thrown(BridgeError::notAnApprover()), "Tandrel couldn't save this change from this Mac. Try again in a minute." },
        { "too many tries", thrown(BridgeError::http(429, "slow down")), "Too many tries. Wait a minute, then try again." },
        { "service's own words", thrown(BridgeError::http(403, "Only approvers can do that.")), "Only approvers can do that." },
        { "refusal without words", thrown(BridgeError::http(400, "")), "That didn't work. Try again." },
        { "service trouble", thrown(BridgeError::http(503, "busy")), "Tandrel is having trouble right now. Try again in a minute." },
        { "malformed answer", thrown(BridgeError::malformed("no token")), "Tandrel sent an answer this version doesn't understand. Update the app, then try again." },
        { "no answer from the network", thrown(TransportError("Connection refused")),
            "This Mac can't reach Tandrel right now. Check your internet connection, then try again." },
        { "another network failure", thrown(TransportError("SSL handshake failed", TransportError::Kind::other)),
            "Something went wrong reaching Tandrel. Try again in a minute." },
        { "other error with words", thrown(std::runtime_error("The disk is full.")), "The disk is full." },
        { "error without words", thrown(Silent()), "Something went wrong. Try again." },
        { "not an exception", std::make_exception_ptr(42), "Something went wrong. Try again." },
    };
    for (const auto& row : cases)
        EXPECT_EQ(userMessage(row.error, "Tandrel"), row.expected) << row.name;
}

// A 400 or 404 while pairing means the code was refused, so the service's words are replaced by
// advice to get a new one; the general wording would have shown the 400's text as it is. The other
// three errors read the same as outside pairing.
TEST(UserMessageTest, PairingRefusalsExplainCodes)
{
    const QString codeText = "That code didn't work. A code works once and only for 10 minutes. Ask your AI agent for a new one.";
    EXPECT_EQ(pairingUserMessage(thrown(BridgeError::http(400, "A pairing code has 8 letters and numbers, like 7KQ4-MZ2P.")), "Tandrel"), codeText);
    EXPECT_EQ(pairingUserMessage(thrown(BridgeError::http(404, "no such code")), "Tandrel"), codeText);
    EXPECT_EQ(pairingUserMessage(thrown(BridgeError::http(429, "slow")), "Tandrel"), "Too many tries. Wait a minute, then try again.");
    EXPECT_EQ(pairingUserMessage(thrown(BridgeError::http(500, "")), "Tandrel"), "Tandrel is having trouble right now. Try again in a minute.");
    EXPECT_EQ(pairingUserMessage(thrown(BridgeError::notPaired()), "Tandrel"), "This Mac isn't connected any more. Connect it again in Settings.");
}

// Pairing over the real network against the test service: what the person reads for each failure,
// and what standard error says about a refused certificate.
TEST(UserMessageTest, PairingFailuresOverTheNetwork)
{
    // A refused certificate is not a lost connection: something did answer, so this sentence does
    // not send the person to check their internet.
    const QString elsewhere = "Something went wrong reaching Tandrel. Try again in a minute.";
    const QString unreachable = "This Mac can't reach Tandrel right now. Check your internet connection, then try again.";
    const QString malformed = "Tandrel sent an answer this version doesn't understand. Update the app, then try again.";
    // The outer object is left open on purpose. A row closes it with a token for a complete
    // answer, or with a bare brace for valid JSON that lacks only the token, so that row fails for
    // the missing token and not for broken syntax.
    const QByteArray paired = R"({"device":{"id":"d1","name":"Studio","platform":"macos","createdAt":1,"hub":false})";
    const struct {
        const char* name;
        std::optional<TestService::Authority> authority; // none: nothing listens
        QByteArray answer;
        QString says;
        QString logged; // empty: no TLS line
    } cases[] = {
        { "certificate of an authority nothing trusts", TestService::Authority::untrusted, paired + R"(,"token":"t"})",
            elsewhere, QSslError(QSslError::UnableToGetLocalIssuerCertificate).errorString() },
        { "certificate valid only from tomorrow", TestService::Authority::notYetValid, paired + R"(,"token":"t"})",
            elsewhere, QSslError(QSslError::CertificateNotYetValid).errorString() },
        { "nothing listening", std::nullopt, {}, unreachable, {} },
        { "answer that is not JSON", TestService::Authority::trusted, "<html>Service Unavailable</html>", malformed, {} },
        { "answer without a token", TestService::Authority::trusted, paired + "}", malformed, {} },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Declared outside the branch so that the service is still listening when pair() runs.
        std::unique_ptr<TestService> service;
        QUrl base;
        if (row.authority) {
            service = std::make_unique<TestService>(*row.authority);
            service->on("POST", "/device/pair", Reply::json(200, row.answer));
            base = service->url();
        } else {
            // Borrows a free port from the system and gives it up when the branch ends, so that
            // nothing listens at the address by the time pair() connects.
            QTcpServer closed;
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
            base = QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(closed.serverPort()));
        }
        const DeviceAPI api(base, std::make_shared<NetworkTransport>(), std::make_shared<MemoryTokenStore>(), QStringLiteral("1.0 (1)"));

        std::exception_ptr failure;
        // Started just before the call, so that the output of setting up the service is not taken
        // for the transport's.
        testing::internal::CaptureStderr();
        try {
            awaitTask(api.pair(QStringLiteral("7KQ4-MZ2P"), QStringLiteral("Studio"), DevicePlatform::macos));
        } catch (...) {
            failure = std::current_exception();
        }
        // Collected before the assertion below, which leaves the test when it fails; a capture
        // left open would break the next one, as GoogleTest allows one at a time.
        const QString standardError = QString::fromStdString(testing::internal::GetCapturedStderr());
        // The certificate rows carry a complete answer, so pairing would succeed, and stop here,
        // if the certificate were accepted.
        ASSERT_TRUE(failure);
        EXPECT_EQ(userMessage(failure, "Tandrel"), row.says);
        if (row.logged.isEmpty()) {
            EXPECT_FALSE(standardError.contains("TLS with")) << standardError.toStdString();
        } else {
            // The reason is compared with Qt's own text for the error, so the row does not depend
            // on how Qt words it.
            EXPECT_TRUE(standardError.contains("TLS with 127.0.0.1 failed: ")) << standardError.toStdString();
            EXPECT_TRUE(standardError.contains(row.logged)) << standardError.toStdString();
        }
    }
}
