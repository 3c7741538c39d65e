#include "DeviceBridge/Cloud/PasskeyAssertion.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(PasskeyAssertion, WritesAPublicKeyCredentialWithOptionalPartsOnlyWhenPresent)
{
    PasskeyAssertion assertion { QByteArray("\xFB\xFF", 2), "cd", "ad", "sig", std::nullopt, std::nullopt };
    EXPECT_EQ(JSCompatibleJSON::stringify(assertion.toJSON()),
        QStringLiteral(R"({"id":"-_8","response":{"authenticatorData":"YWQ","clientDataJSON":"Y2Q","signature":"c2ln"},"type":"public-key"})"));

    assertion.userHandle = QByteArray("u");
    assertion.prfFirst = QByteArray("p");
    EXPECT_EQ(JSCompatibleJSON::stringify(assertion.toJSON()),
        QStringLiteral(R"({"id":"-_8","prf":{"first":"cA"},"response":{"authenticatorData":"YWQ","clientDataJSON":"Y2Q","signature":"c2ln","userHandle":"dQ"},"type":"public-key"})"));
}
