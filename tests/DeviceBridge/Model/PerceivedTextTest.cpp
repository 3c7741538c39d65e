/*
 * Checks that text is counted and shortened by the characters a reader sees, not by UTF-16 units.
 */
#include "DeviceBridge/Model/PerceivedText.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

// e with a combining acute, and a family of four joined with ZWJ: one character each.
const QString accented = QStringLiteral("e\u0301");
// Seven code points in eleven UTF-16 units, yet the count must be 1.
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");

TEST(PerceivedTextTest, CountsUserPerceivedCharacters)
{
    EXPECT_EQ(PerceivedText::count(""), 0);
    EXPECT_EQ(PerceivedText::count(accented), 1);
    EXPECT_EQ(PerceivedText::count(family), 1);
    EXPECT_EQ(PerceivedText::count("ab" + accented + family), 4);
}

TEST(PerceivedTextTest, CutsNeverSplitACharacter)
{
    const QString text = accented + family + "z";
    // cut adds the ellipsis on top of the limit, and only if something was removed: limit 2 gives
    // two characters plus "…", while limit 3 returns the text unchanged.
    struct Case {
        const char* name;
        qsizetype limit;
        QString prefix;
        QString cut;
    } cases[] = {
        { "none", 0, "", QStringLiteral("…") },
        { "after the accent", 1, accented, accented + "…" },
        { "after the family", 2, accented + family, accented + family + "…" },
        { "exactly all", 3, text, text },
        { "more than all", 9, text, text },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PerceivedText::prefix(text, c.limit), c.prefix) << c.name;
        EXPECT_EQ(PerceivedText::cut(text, c.limit), c.cut) << c.name;
    }
    // Nothing is removed from an empty text, so no ellipsis appears even at limit 0.
    EXPECT_EQ(PerceivedText::cut("", 0), QString());
}

} // namespace
} // namespace tandrel
