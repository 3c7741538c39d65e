/*
 * Runs four combinations of an enabled report and a first output through PasskeyRegistration and
 * compares the stringified JSON exactly, so key order and unpadded base64 count too.
 */
#include "DeviceBridge/Cloud/PasskeyRegistration.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(PasskeyRegistration, WritesThePRFResultOnlyWhenTheAuthenticatorReportedOne)
{
    // The opening brace is left off here and added at the comparison. %1 takes the whole prf
    // member with its trailing comma, or nothing. Values are base64 without padding: "id" becomes
    // aWQ.
    const QString base = QStringLiteral(R"("id":"aWQ",%1"response":{"attestationObject":"YW8","clientDataJSON":"Y2Q"},"type":"public-key"})");
    const struct {
        const char* name;
        std::optional<bool> enabled;
        std::optional<QByteArray> first;
        QString prf;
    } cases[] = {
        { "nothing reported", std::nullopt, std::nullopt, QString() },
        { "reported off", false, std::nullopt, QStringLiteral(R"("prf":{"enabled":false},)") },
        { "an output without a report", std::nullopt, QByteArray("p"), QStringLiteral(R"("prf":{"enabled":true,"first":"cA"},)") },
        { "reported on with an output", true, QByteArray("p"), QStringLiteral(R"("prf":{"enabled":true,"first":"cA"},)") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PasskeyRegistration registration { "id", "cd", "ao", c.enabled, c.first };
        EXPECT_EQ(JSCompatibleJSON::stringify(registration.toJSON()), u'{' + base.arg(c.prf));
    }
}
