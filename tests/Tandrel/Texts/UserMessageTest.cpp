#include "Tandrel/Texts/UserMessage.h"

#include "DeviceBridge/Cloud/HTTPTransport.h"
#include "DeviceBridge/Model/BridgeError.h"
#include "DeviceBridge/Model/ExecutorError.h"
#include "MacKit/Actions/ActionError.h"
#include "MacKit/Scripts/ScriptGuard.h"
#include "MacKit/Scripts/ScriptLibrary.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

template <typename Error>
std::exception_ptr thrown(Error error)
{
    return std::make_exception_ptr(std::move(error));
}

struct Silent : std::exception {
    const char* what() const noexcept override { return ""; }
};

} // namespace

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
        { "other error with words", thrown(std::runtime_error("The disk is full.")), "The disk is full." },
        { "error without words", thrown(Silent()), "Something went wrong. Try again." },
        { "not an exception", std::make_exception_ptr(42), "Something went wrong. Try again." },
    };
    for (const auto& row : cases)
        EXPECT_EQ(userMessage(row.error, "Tandrel"), row.expected) << row.name;
}

TEST(UserMessageTest, PairingRefusalsExplainCodes)
{
    const QString codeText = "That code didn't work. A code works once and only for 10 minutes. Ask your AI agent for a new one.";
    EXPECT_EQ(pairingUserMessage(thrown(BridgeError::http(400, "A pairing code has 8 letters and numbers, like 7KQ4-MZ2P.")), "Tandrel"), codeText);
    EXPECT_EQ(pairingUserMessage(thrown(BridgeError::http(404, "no such code")), "Tandrel"), codeText);
    EXPECT_EQ(pairingUserMessage(thrown(BridgeError::http(429, "slow")), "Tandrel"), "Too many tries. Wait a minute, then try again.");
    EXPECT_EQ(pairingUserMessage(thrown(BridgeError::http(500, "")), "Tandrel"), "Tandrel is having trouble right now. Try again in a minute.");
    EXPECT_EQ(pairingUserMessage(thrown(BridgeError::notPaired()), "Tandrel"), "This Mac isn't connected any more. Connect it again in Settings.");
}
