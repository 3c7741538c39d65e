/*
 * Checks how a relay step reads three optional texts from JSON, writes them back, and decides
 * whether it holds anything to relay.
 */
#include "DeviceBridge/Relay/RelayStep.h"

#include "DeviceBridge/Model/JSCompatibleJSON.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(RelayStep, DecodesOptionalTextsAndWritesTheRelayText)
{
    const RelayStep full = RelayStep::fromJSON(
        JSONValue::parse(QByteArrayView(R"({"speaker":"Kitchen","shortcut":"Play","input":"jazz","other":1})")));
    EXPECT_EQ(full, (RelayStep { "Kitchen", "Play", "jazz" }));
    EXPECT_EQ(full.jsonText(), R"({"input":"jazz","shortcut":"Play","speaker":"Kitchen"})");
    EXPECT_EQ(RelayStep::fromJSON(full.toJSON()), full);

    // A null text decodes like a missing one, whereas the number near the end of this test throws.
    const RelayStep inputOnly = RelayStep::fromJSON(JSONValue::parse(QByteArrayView(R"({"speaker":null,"input":"x"})")));
    EXPECT_EQ(inputOnly, (RelayStep { std::nullopt, std::nullopt, "x" }));
    EXPECT_TRUE(inputOnly.isEmpty()) << "an input alone is nothing to relay";
    // With neither speaker nor shortcut the relay text is an empty object, so the input survives
    // only in toJSON.
    EXPECT_EQ(inputOnly.jsonText(), "{}");
    EXPECT_EQ(JSCompatibleJSON::stringify(inputOnly.toJSON()), R"({"input":"x"})") << "the plain form keeps it";

    EXPECT_FALSE((RelayStep { "Kitchen", std::nullopt, std::nullopt }).isEmpty());
    EXPECT_TRUE(RelayStep {}.isEmpty());
    EXPECT_THROW(RelayStep::fromJSON(JSONValue::parse(QByteArrayView(R"({"shortcut":5})"))), DecodingError);
    EXPECT_THROW(RelayStep::fromJSON(JSONValue("text")), DecodingError);
}
