/*
 * Checks the colour arithmetic and then uses it to audit the palette. Blending, luminance and
 * contrast are first pinned on values that can be worked out by hand. The pairs list is then
 * checked for its order and size, and last the contrast of its pairs is measured. The audit
 * depends on the earlier parts: a pill's background is itself a blend, and a pair missing from the
 * list would go unmeasured.
 */
#include "TandrelDesign/TandrelPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace TandrelPalette;

// The opacity weighs the first colour over the second, so 0 gives the second and 1 the first. At
// 0.5, white over black is 127.5 per channel, which rounds up to 128, or 0x80.
TEST(TandrelPalette, BlendRoundsHalvesUpAndKeepsTheEnds)
{
    EXPECT_EQ(blend(0x123456, 0xABCDEF, 0), 0xABCDEFu);
    EXPECT_EQ(blend(0x123456, 0xABCDEF, 1), 0x123456u);
    EXPECT_EQ(blend(0xFFFFFF, 0x000000, 0.5), 0x808080u);
    EXPECT_EQ(blend(ok, paper, tintOpacity), 0xE9EEE8u);
    // Outside 0...1 the bytes clamp instead of spilling into the next channel.
    EXPECT_EQ(blend(0xFFFFFF, 0x000000, 1.5), 0xFFFFFFu);
}

TEST(TandrelPalette, LuminanceAndContrastFollowWcag)
{
    EXPECT_DOUBLE_EQ(luminance(0xFFFFFF), 1.0);
    EXPECT_DOUBLE_EQ(luminance(0x000000), 0.0);
    // WCAG contrast is (lighter + 0.05) / (darker + 0.05), here 1.05 / 0.05 = 21. The next line
    // swaps the arguments to show that their order does not matter.
    EXPECT_DOUBLE_EQ(contrast(0x000000, 0xFFFFFF), 21.0);
    EXPECT_DOUBLE_EQ(contrast(0xFFFFFF, 0x000000), 21.0);
    EXPECT_DOUBLE_EQ(contrast(seaInk, seaInk), 1.0);
    // 10/255 lies under the 0.03928 threshold and 11/255 above it: the low branch is linear.
    EXPECT_DOUBLE_EQ(luminance(0x0A0A0A), 10.0 / 255.0 / 12.92);
    const Components c = components(0x7D4900);
    EXPECT_DOUBLE_EQ(c.red, 125.0 / 255.0);
    EXPECT_DOUBLE_EQ(c.green, 73.0 / 255.0);
    EXPECT_DOUBLE_EQ(c.blue, 0.0);
}

TEST(TandrelPalette, TextPairsWalkEveryTextOnEveryBackgroundThenTheButtons)
{
    // The 89 pairs are 48 light ones (0 to 47), 36 dark ones (48 to 83) and 5 buttons (84 to 88).
    // A plain pair is followed by its pill on the same background, and the pill's background is
    // the text colour blended over that background.
    const QList<TextPair> pairs = textPairs();
    ASSERT_EQ(pairs.size(), 89);
    EXPECT_EQ(pairs[0].name, "light text on paper");
    EXPECT_EQ(pairs[0].text, ink);
    EXPECT_EQ(pairs[0].background, paper);
    EXPECT_EQ(pairs[1].name, "light text pill on paper");
    EXPECT_EQ(pairs[1].background, blend(ink, paper, tintOpacity));
    EXPECT_EQ(pairs[2].name, "light text on surface");
    EXPECT_EQ(pairs[8].name, "light secondary on paper");
    EXPECT_EQ(pairs[47].name, "light danger pill on well");
    EXPECT_EQ(pairs[48].name, "dark text on background");
    EXPECT_EQ(pairs[48].text, paper);
    EXPECT_EQ(pairs[48].background, charcoal);
    EXPECT_EQ(pairs[83].name, "dark danger pill on raised");
    const char* buttons[] = {"light primary button", "light destructive button", "light destructive button on mist",
                             "dark primary button", "dark destructive button"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pairs[84 + i].name, buttons[i]);
    EXPECT_EQ(pairs[86].text, mistSurface);
    EXPECT_EQ(pairs[86].background, danger);
}

// Every text the design draws on its own backgrounds meets WCAG AA for text.
TEST(TandrelPalette, ContrastAuditEveryPairMeetsAA)
{
    const QList<TextPair> pairs = textPairs();
    auto lowest = pairs.begin();
    for (auto pair = pairs.begin(); pair != pairs.end(); ++pair) {
        const double ratio = contrast(pair->text, pair->background);
        std::printf("%-40s %06X on %06X  %5.2f:1\n", qPrintable(pair->name), pair->text, pair->background, ratio);
        EXPECT_GE(ratio, 4.5) << qPrintable(pair->name);
        // The strict comparison keeps the first of several equal minimums.
        if (ratio < contrast(lowest->text, lowest->background))
            lowest = pair;
    }
    // Pinning the weakest pair and its ratio makes a palette change show up here even when it
    // still clears 4.5.
    EXPECT_EQ(lowest->name, "light ok pill on well");
    EXPECT_NEAR(contrast(lowest->text, lowest->background), 4.75, 0.005);
}

} // namespace
