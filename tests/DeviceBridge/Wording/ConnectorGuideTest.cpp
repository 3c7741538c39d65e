/*
 * Checks which connector guides exist, which of them are displayed, and where a guide's help
 * address comes from. guides() builds the full list from the app's information, withSteps()
 * filters a list handed to it, and shown() has to come out with just the guide that has steps.
 * Order matters, because the checks index the list directly.
 */
#include "DeviceBridge/Wording/ConnectorGuide.h"

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

using App = ConnectorGuide::App;

TEST(ConnectorGuide, ShowsOnlyGuidesWithSteps)
{
    const QList<App> guides = ConnectorGuide::guides({});
    // A fatal check, so the indexing below cannot run past the end of a shorter list.
    ASSERT_EQ(guides.size(), 2);
    EXPECT_EQ(guides[0], (App { "Claude", {}, std::nullopt }));
    EXPECT_EQ(guides[1].id(), QStringLiteral("ChatGPT"));
    EXPECT_EQ(guides[1].steps.size(), 3);
    EXPECT_EQ(guides[1].steps[0], QStringLiteral("In ChatGPT's settings, open Tandrel's details page."));

    EXPECT_EQ(ConnectorGuide::withSteps(guides), QList<App> { guides[1] });
    // Same name as guides[0] but with one step, so the filter has to go by the steps and not by
    // the name.
    const App claudeWithSteps { "Claude", { "Open settings." }, std::nullopt };
    EXPECT_EQ(ConnectorGuide::withSteps({ claudeWithSteps, guides[0] }), QList<App> { claudeWithSteps });

    ASSERT_EQ(ConnectorGuide::shown({}).size(), 1);
    EXPECT_EQ(ConnectorGuide::shown({})[0].name, QStringLiteral("ChatGPT"));
}

TEST(ConnectorGuide, TakesTheHelpAddressFromTheInformationList)
{
    // Of these values only the https address that parses is taken. The others read as no help
    // address, not as an error.
    const struct {
        const char* name;
        JSONObject info;
        std::optional<QUrl> help;
    } cases[] = {
        { "https address", { { "ConnectorGuideHelpURL", "https://help.example/dev-mode" } }, QUrl("https://help.example/dev-mode") },
        { "absent", {}, std::nullopt },
        { "not secure", { { "ConnectorGuideHelpURL", "http://help.example/" } }, std::nullopt },
        { "does not parse", { { "ConnectorGuideHelpURL", "https://exa mple/%zz" } }, std::nullopt },
        { "not text", { { "ConnectorGuideHelpURL", 3 } }, std::nullopt },
    };
    for (const auto& row : cases) {
        const auto guides = ConnectorGuide::guides(AppInfo(row.info));
        EXPECT_EQ(guides[1].help, row.help) << row.name;
        EXPECT_EQ(guides[0].help, std::nullopt) << row.name;
    }
    // Equal only when the help address is equal too.
    EXPECT_NE(ConnectorGuide::guides({})[1], ConnectorGuide::guides(AppInfo(cases[0].info))[1]);
}

} // namespace
