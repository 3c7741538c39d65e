#include "DeviceBridge/Model/JSONValue.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tandrel;

TEST(JSONValue, ReadersAnswerOnlyTheirOwnCase)
{
    const JSONValue five = QStringLiteral("5");
    EXPECT_FALSE(five.doubleValue());
    EXPECT_EQ(five.stringValue(), QStringLiteral("5"));
    EXPECT_FALSE(JSONValue(1).boolValue());
    EXPECT_FALSE(JSONValue::array({ 1, 2 })[QStringLiteral("0")]);
}

TEST(JSONValue, LaterPairWinsAndEqualityIgnoresInsertionOrder)
{
    const auto repeated = JSONValue::object({ { "k", 1 }, { "k", 2 } });
    EXPECT_EQ(repeated, JSONValue::object({ { "k", 2 } }));
    EXPECT_EQ(JSONValue::object({ { "a", 1 }, { "b", 2 } }), JSONValue::object({ { "b", 2 }, { "a", 1 } }));
    EXPECT_NE(JSONValue::array({ 1, 2 }), JSONValue::array({ 2, 1 }));
    EXPECT_EQ(JSONValue(0.0), JSONValue(-0.0));
    const JSONValue nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan == nan);
}
