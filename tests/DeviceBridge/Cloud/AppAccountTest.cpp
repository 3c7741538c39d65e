/*
 * Checks the name shown for an account and the reading and writing of its JSON form.
 */
#include "DeviceBridge/Cloud/AppAccount.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(AppAccount, DisplayNamePrefersTheAppleAccountThenTheLabelByPresenceAlone)
{
    EXPECT_EQ((AppAccount { "a", std::nullopt, std::nullopt }.displayName()), QStringLiteral("your account"));
    // A label that is present but empty is still used, so the fallback text does not appear.
    // QString compares null and empty strings as equal.
    EXPECT_EQ((AppAccount { "a", QString(""), std::nullopt }.displayName()), QString());
    EXPECT_EQ((AppAccount { "a", QStringLiteral("Home"), std::nullopt }.displayName()), QStringLiteral("Home"));
    EXPECT_EQ((AppAccount { "a", QStringLiteral("Home"), QStringLiteral("ada@example.test") }.displayName()),
        QStringLiteral("ada@example.test"));
}

TEST(AppAccount, ReadsAndWritesItsKeys)
{
    // A null label reads as absent and the unknown key is ignored; writing leaves out both, so the
    // output is not a copy of the input.
    const auto account = AppAccount::fromJSON(JSONValue::object({ { "id", "a1" }, { "label", nullptr }, { "appleAccount", "x" }, { "more", 1 } }));
    EXPECT_EQ(account, (AppAccount { "a1", std::nullopt, QStringLiteral("x") }));
    EXPECT_EQ(account.toJSON(), JSONValue::object({ { "id", "a1" }, { "appleAccount", "x" } }));
    // The id is required, and a member of the wrong type is an error rather than being treated as
    // absent.
    EXPECT_THROW(AppAccount::fromJSON(JSONValue::object({ { "label", "x" } })), DecodingError);
    EXPECT_THROW(AppAccount::fromJSON(JSONValue::object({ { "id", 5 } })), DecodingError);
    EXPECT_THROW(AppAccount::fromJSON(JSONValue::object({ { "id", "a" }, { "label", 5 } })), DecodingError);
}
