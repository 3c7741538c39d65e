/*
 * Builds small QML scenes from strings, grabs each as an image and checks single pixels of the
 * card surface, silver ring, ambient background and glass. Each test asserts the scene first, so a
 * QML error is printed instead of failing later as a wrong colour. Flat areas are compared with an
 * exact colour or within a channel distance of 1 where blending rounds, while gradients and
 * shadows are compared by which of two pixels is lighter.
 */
#include "QuickScene.h"

#include <gtest/gtest.h>

namespace {

// A card of 160 by 100 at (20, 20) on the page background.
const char* cardScene = R"(Rectangle {
    width: 200; height: 160; color: TandrelColor.background
    TandrelCardSurface { x: 20; y: 20; width: 160; height: 100; radius: 24 }
})";

TEST(TandrelCardSurface, LightIsTranslucentLitFromAboveAndCastsAShadow)
{
    QuickScene scene(cardScene, 200, 160);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    const QImage grab = scene.grab();
    // F3F0E9 at 0.92 over FBFAF7, with no shadow showing through.
    EXPECT_LE(channelDistance(rgbAt(grab, 100, 70), 0xF4F1EA), 1);
    // The card covers rows 20 to 119 (20 + 100 - 1), so this compares its top row with its last.
    EXPECT_GT(lightness(rgbAt(grab, 100, 20)), lightness(rgbAt(grab, 100, 119)));
    // Row 123 is the fourth row below the card, where the shadow must still darken the page. Row
    // 150 is far enough away to show the bare page colour.
    EXPECT_LT(lightness(rgbAt(grab, 100, 123)), lightness(0xFBFAF7));
    EXPECT_EQ(rgbAt(grab, 100, 150), 0xFBFAF7u) << "the shadow stays near the card";
}

TEST(TandrelCardSurface, DarkIsOpaqueWithAFaintRimAndNoShadow)
{
    AppearanceScope dark(true);
    QuickScene scene(cardScene, 200, 160);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    const QImage grab = scene.grab();
    // An opaque fill has nothing of the page mixed in, so the colour has to match exactly, unlike
    // the light card.
    EXPECT_EQ(rgbAt(grab, 100, 70), 0x1E222Au);
    EXPECT_GT(lightness(rgbAt(grab, 100, 20)), lightness(rgbAt(grab, 100, 119)));
    // The same pixel that the shadow darkens in the light appearance must here be the plain page
    // colour.
    EXPECT_EQ(rgbAt(grab, 100, 123), 0x15181Du);
}

TEST(TandrelSilverRing, IsLightestOnTheLeadingDiagonal)
{
    QuickScene scene(R"(Rectangle {
        width: 100; height: 100; color: "black"
        TandrelSilverRing { anchors.fill: parent; lineWidth: 8 }
    })",
        100, 100);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    const QImage grab = scene.grab();
    // On the ring's middle line, at 45° from each corner.
    const int near = 50 - 33, far = 50 + 32;
    // The middle line has a radius of 50 - 8 / 2 = 46, and 46 × cos 45° is about 32.5. Pixels 17
    // and 82 have their centres at 17.5 and 82.5, so they lie on that line.
    const int topLeading = lightness(rgbAt(grab, near, near));
    const int bottomTrailing = lightness(rgbAt(grab, far, far));
    const int topTrailing = lightness(rgbAt(grab, far, near));
    const int bottomLeading = lightness(rgbAt(grab, near, far));
    for (int dark : { topTrailing, bottomLeading }) {
        EXPECT_GT(topLeading, dark);
        EXPECT_GT(bottomTrailing, dark);
    }
    EXPECT_EQ(rgbAt(grab, 50, 50), 0u) << "a ring, not a disc";
}

TEST(TandrelAmbientBackground, FillsTheWindowWithEachAppearancesLight)
{
    const char* qml = "TandrelAmbientBackground { width: 200; height: 200 }";
    {
        QuickScene scene(qml, 200, 200);
        ASSERT_TRUE(scene) << qPrintable(scene.errors());
        EXPECT_LE(channelDistance(rgbAt(scene.grab(), 199, 199), 0xF7F5F0), 1);
    }
    AppearanceScope dark(true);
    QuickScene scene(qml, 200, 200);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    const QImage grab = scene.grab();
    EXPECT_LE(channelDistance(rgbAt(grab, 199, 199), 0x0E1014), 1);
    // The navy light sits above the top edge at 0.62 of the width.
    EXPECT_GT(lightness(rgbAt(grab, 124, 0)), lightness(rgbAt(grab, 0, 0)));
}

TEST(TandrelAmbientBackground, FollowsTheAppearanceWhenItChanges)
{
    // The scene is built before the appearance changes and grabbed again afterwards, so a colour
    // read once at creation would fail the second check.
    QuickScene scene("TandrelAmbientBackground { width: 50; height: 50 }", 50, 50);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_GT(lightness(rgbAt(scene.grab(), 25, 49)), 600);
    AppearanceScope dark(true);
    EXPECT_LT(lightness(rgbAt(scene.grab(), 25, 49)), 100);
}

TEST(TandrelGlass, IsTheMaterialWithATintOnlyWhenGiven)
{
    QuickScene scene(R"(Rectangle {
        width: 100; height: 40; color: "black"
        TandrelGlass { objectName: "plain"; width: 100; height: 20 }
        TandrelGlass { objectName: "tinted"; y: 20; width: 100; height: 20; tint: "red" }
    })",
        100, 40);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    // Both glasses hold a tint item. Without a given tint it has to be hidden, not absent, or the
    // lookup would find nothing.
    EXPECT_FALSE(QuickScene::item(scene.item("plain"), "tint")->isVisible());
    EXPECT_TRUE(QuickScene::item(scene.item("tinted"), "tint")->isVisible());
    const QImage grab = scene.grab();
    // The surface colour F3F0E9 at 0.8 over black.
    EXPECT_LE(channelDistance(rgbAt(grab, 50, 10), 0xC2C0BA), 1);
    EXPECT_GT(qRed(grab.pixel(50, 30)), 2 * qGreen(grab.pixel(50, 30)));
}

} // namespace
