#include "Platform/UnavailablePasskeyCeremony.h"

#include "support/Wait.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(UnavailablePasskeyCeremony, FailsAsASignInNoAuthenticatorCouldServe)
{
    UnavailablePasskeyCeremony ceremony;
    for (const auto mode : { PasskeyCeremony::Mode::get, PasskeyCeremony::Mode::create }) {
        try {
            test::wait(ceremony.perform({ .mode = mode, .relyingParty = QStringLiteral("example.test"), .challenge = "c" }));
            ADD_FAILURE() << "answered";
        } catch (const PasskeyCeremonyError& error) {
            EXPECT_EQ(error.code(), 1004);
        }
    }
}
