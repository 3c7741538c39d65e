/*
 * Checks how numeric permission results map to states, with unlisted numbers of either sign
 * becoming unknown, then looks at one status query and the table of apps.
 */
#include "MacKit/Actions/AutomationPermission.h"

#include <gtest/gtest.h>

using namespace tandrel;

TEST(AutomationPermission, readsTheSystemsAnswer)
{
    using State = AutomationPermission::State;
    const std::pair<std::int32_t, State> cases[] {
        { 0, State::allowed }, { -1743, State::denied }, { -1744, State::notAsked }, { -600, State::appNotRunning },
        { -50, State::unknown }, { 1, State::unknown },
    };
    for (const auto& [result, state] : cases)
        EXPECT_EQ(AutomationPermission::fromResult(result), state) << result;
    EXPECT_EQ(AutomationPermission::status(QStringLiteral("com.apple.Notes"), true), State::unknown);
    // Asserts rather than expects, because the next check indexes the second entry and would read
    // out of range in a shorter list.
    ASSERT_EQ(AutomationPermission::apps().size(), 3u);
    EXPECT_EQ(AutomationPermission::apps()[1],
        (AutomationPermission::App { AppleService::notes, QStringLiteral("Notes"), QStringLiteral("com.apple.Notes") }));
}
