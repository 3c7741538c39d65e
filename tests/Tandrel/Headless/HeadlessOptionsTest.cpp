/*
 * Checks how the command line becomes options, without starting the program. Good lines are
 * compared field by field, and unusable ones must throw UsageError.
 */
#include "Tandrel/Headless/HeadlessOptions.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(HeadlessOptionsTest, ReadsPairingNameAndSwitches)
{
    // Values may follow a space or an equals sign. Both "--on" lists are split at commas, trimmed
    // and joined in the order first seen, so the second "drive" adds nothing.
    const auto options = HeadlessOptions::parse({ "tandrel-headless", "--pair", "ABCD2345", "--name=Studio Mac",
        "--on", "drive, keychain", "--on", "drive,terminal" });
    EXPECT_EQ(options.pairCode, QStringLiteral("ABCD2345"));
    EXPECT_EQ(options.name, QStringLiteral("Studio Mac"));
    EXPECT_EQ(options.on, (QStringList { "drive", "keychain", "terminal" }));
    EXPECT_FALSE(options.help);

    EXPECT_EQ(HeadlessOptions::parse({ "tandrel-headless", "--open", "tandrelmac://home-helper-on" }).open,
        QStringLiteral("tandrelmac://home-helper-on"));

    // Options not given stay empty instead of becoming empty strings.
    const auto bare = HeadlessOptions::parse({ "tandrel-headless" });
    EXPECT_FALSE(bare.open);
    EXPECT_FALSE(bare.pairCode);
    EXPECT_FALSE(bare.name);
    EXPECT_TRUE(bare.on.isEmpty());
}

TEST(HeadlessOptionsTest, RefusesWhatItCannotUse)
{
    // "--on" may be repeated, but a second "--pair" or "--open" is refused, since only one value
    // could be used.
    const struct {
        const char* name;
        QStringList arguments;
    } cases[] = {
        { "unknown option", { "tandrel-headless", "--pear", "X" } },
        { "missing value", { "tandrel-headless", "--pair" } },
        { "stray argument", { "tandrel-headless", "ABCD2345" } },
        { "empty switch name", { "tandrel-headless", "--on", "drive,,notes" } },
        { "pairing twice", { "tandrel-headless", "--pair", "A", "--pair", "B" } },
        { "opening twice", { "tandrel-headless", "--open", "a:b", "--open", "c:d" } },
    };
    for (const auto& row : cases)
        EXPECT_THROW(HeadlessOptions::parse(row.arguments), UsageError) << row.name;
}
