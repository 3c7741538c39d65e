/*
 * Checks that where no passkey can be used, both getting and creating one end in an exception with
 * a fixed code, and that an ordinary answer counts as a failure.
 */
#include "Platform/UnavailablePasskeyCeremony.h"

#include "support/Await.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(UnavailablePasskeyCeremony, FailsAsASignInNoAuthenticatorCouldServe)
{
    UnavailablePasskeyCeremony ceremony;
    for (const auto mode : { PasskeyCeremony::Mode::get, PasskeyCeremony::Mode::create }) {
        try {
            awaitTask(ceremony.perform({ .mode = mode, .relyingParty = QStringLiteral("example.test"), .challenge = "c" }));
            ADD_FAILURE() << "answered";
        } catch (const PasskeyCeremonyError& error) {
            EXPECT_EQ(error.code(), 1004);
        }
    }
}
