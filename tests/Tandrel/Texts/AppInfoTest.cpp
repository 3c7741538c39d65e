/*
 * Checks which name and which support address are taken from an app's info dictionary, including
 * what happens when a value is missing or of the wrong type.
 */
#include "Tandrel/Texts/AppInfo.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(AppInfoTest, DisplayNameFallsBackInOrder)
{
    EXPECT_EQ(appDisplayName({ { "CFBundleDisplayName", "Tandrel" }, { "CFBundleName", "tandrel" } }), "Tandrel");
    // A value that is not text counts as missing, so the number 3 gives way to the next key.
    EXPECT_EQ(appDisplayName({ { "CFBundleDisplayName", 3 }, { "CFBundleName", "tandrel" } }), "tandrel");
    EXPECT_EQ(appDisplayName({}), "App");
}

// What follows the last slash goes, query included. A path that ends in a slash loses that whole
// folder: /docs/ becomes /.
TEST(AppInfoTest, SupportBaseDropsTheLastPathComponent)
{
    const struct {
        const char* name;
        JSONObject info;
        std::optional<QUrl> expected;
    } cases[] = {
        { "page under a folder", { { "BridgeSupportURL", "https://help.example/docs/start?x=1" } }, QUrl("https://help.example/docs/") },
        { "folder with a slash", { { "BridgeSupportURL", "https://help.example/docs/" } }, QUrl("https://help.example/") },
        { "site root", { { "BridgeSupportURL", "https://help.example" } }, QUrl("https://help.example/") },
        { "missing", {}, std::nullopt },
        { "not text", { { "BridgeSupportURL", true } }, std::nullopt },
        { "not an address", { { "BridgeSupportURL", "help pages" } }, std::nullopt },
    };
    for (const auto& row : cases)
        EXPECT_EQ(supportBaseURL(row.info), row.expected) << row.name;
}
