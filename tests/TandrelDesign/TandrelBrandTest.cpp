/*
 * Checks the geometry, artwork and colours of the brand mark, the lockup, the wordmark and the
 * status banner. Each test builds a small scene, finds the inner parts by object name and compares
 * their properties with expected numbers; the glow test also reads pixels from a grab. Where
 * several components share a scene, the lookup starts from one component, because inner names such
 * as "image" repeat and a search from the root returns the first match.
 */
#include "QuickScene.h"

#include <gtest/gtest.h>

namespace {

TEST(TandrelBrandMark, BelowFortyTheGlyphStandsAloneAndIgnoresGlow)
{
    // 39 is just under the limit; the next test starts at 40, where the full image takes over.
    QuickScene scene("TandrelBrandMark { size: 39; glow: true }", 60, 60);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    QQuickItem* glyph = scene.item("glyph");
    EXPECT_TRUE(glyph->isVisible());
    EXPECT_EQ(glyph->property("source").toString(), ":/assets/BrandGlyph.svg");
    EXPECT_DOUBLE_EQ(glyph->property("aspectRatio").toDouble(), 1) << "the app's image is compiled in";
    EXPECT_FALSE(scene.item("image")->isVisible());
    EXPECT_FALSE(scene.item("halo")->isVisible());
}

TEST(TandrelBrandMark, TheFullMarksCornerAndEdgeFollowItsSize)
{
    struct Row {
        double size;
        double radius;
        double edge;
    };
    // The radius is 0.225 of the size: 40 gives 9 and 128 gives 28.8. The edge width is 1 at the
    // smaller size and 2 at the larger.
    for (const Row& row : { Row { 40, 9, 1 }, Row { 128, 28.8, 2 } }) {
        SCOPED_TRACE(row.size);
        QuickScene scene(QStringLiteral("TandrelBrandMark { size: %1 }").arg(row.size), 200, 200);
        ASSERT_TRUE(scene) << qPrintable(scene.errors());
        QQuickItem* image = scene.item("image");
        EXPECT_TRUE(image->isVisible());
        EXPECT_EQ(image->property("source").toString(), ":/assets/BrandMark.svg");
        EXPECT_DOUBLE_EQ(image->property("cornerRadius").toDouble(), row.radius);
        QQuickItem* edge = scene.item("edge");
        EXPECT_DOUBLE_EQ(edge->property("radius").toDouble(), row.radius);
        EXPECT_DOUBLE_EQ(edge->property("strokeWidth").toDouble(), row.edge);
        EXPECT_FALSE(scene.item("glyph")->isVisible());
    }
}

TEST(TandrelBrandMark, AGlowingMarkHasAWideHaloSittingLow)
{
    QuickScene scene(R"(Item {
        width: 300; height: 300
        TandrelBrandMark { objectName: "mark"; x: 100; y: 100; size: 100; glow: true }
    })",
        300, 300);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    QQuickItem* mark = scene.item("mark");
    QQuickItem* halo = scene.item("halo");
    ASSERT_TRUE(halo->isVisible());
    // Both rectangles are mapped to the root, because positions in two different items' own
    // coordinates cannot be compared.
    const QRectF haloRect = halo->mapRectToItem(scene.root(), halo->boundingRect());
    const QRectF markRect = mark->mapRectToItem(scene.root(), mark->boundingRect());
    // The halo is 1.9 times the mark's size of 100. The mark's centre is (150, 150), so the halo's
    // is (150, 162).
    EXPECT_DOUBLE_EQ(haloRect.width(), 190);
    EXPECT_DOUBLE_EQ(haloRect.height(), 190);
    EXPECT_DOUBLE_EQ(haloRect.center().x(), markRect.center().x());
    EXPECT_DOUBLE_EQ(haloRect.center().y(), markRect.center().y() + 12);
    // The mark's image draws: its centre is not the empty window.
    const QImage grab = scene.grab();
    // (150, 150) is the middle of the mark. (2, 2) lies outside the halo, which starts at x 55 and
    // y 67.
    EXPECT_NE(rgbAt(grab, 150, 150), rgbAt(grab, 2, 2));
}

TEST(TandrelLockup, SpacesMarkAndWordmarkByTheMarkSize)
{
    QuickScene scene("TandrelLockup { name: \"Tandrel\"; markSize: 50 }", 300, 100);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    QQuickItem* mark = scene.item("mark");
    QQuickItem* wordmark = scene.item("wordmark");
    // The gap is 0.32 of the mark size: 50 gives 16.
    EXPECT_DOUBLE_EQ(wordmark->x() - (mark->x() + mark->width()), 16);
    // 30.36 is 0.6072 times 50; the tiny tolerance absorbs floating-point rounding.
    EXPECT_NEAR(wordmark->height(), 30.36, 1e-9);
    EXPECT_TRUE(QuickScene::item(wordmark, "image")->isVisible());
}

TEST(TandrelWordmark, OnlyTheExactProductNameDrawsTheArtwork)
{
    // "tandrel" differs from the product name just by case, and that is enough to fall back to
    // plain text.
    QuickScene scene(R"(Column {
        TandrelWordmark { objectName: "product"; name: "Tandrel"; size: 20 }
        TandrelWordmark { objectName: "lower"; name: "tandrel"; size: 20; tint: "red" }
        TandrelWordmark { objectName: "tinted"; name: "Tandrel"; size: 20; tint: "red" }
    })",
        300, 100);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    QQuickItem* product = scene.item("product");
    EXPECT_TRUE(QuickScene::item(product, "image")->isVisible());
    EXPECT_FALSE(QuickScene::item(product, "text")->isVisible());
    // An invalid colour is how an unset tint reads, as opposed to black or transparent.
    EXPECT_FALSE(QuickScene::item(product, "image")->property("tint").value<QColor>().isValid())
        << "untinted, the artwork keeps its colours";

    QQuickItem* lower = scene.item("lower");
    EXPECT_FALSE(QuickScene::item(lower, "image")->isVisible());
    QQuickItem* text = QuickScene::item(lower, "text");
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->property("text").toString(), "tandrel");
    // In the text fallback the tint becomes the text colour; for the artwork it is passed on to
    // the image.
    EXPECT_EQ(text->property("color").value<QColor>(), QColor(Qt::red));

    EXPECT_EQ(QuickScene::item(scene.item("tinted"), "image")->property("tint").value<QColor>(), QColor(Qt::red));
}

TEST(TandrelStatusBanner, IsAtLeastItsMinimumHighAndGrowsWithItsFooter)
{
    QuickScene scene(R"(Column {
        TandrelStatusBanner { objectName: "plain"; width: 300; pill: "Online"; tone: "ok"; headline: "Ready" }
        TandrelStatusBanner {
            objectName: "footed"; width: 300; pill: "Online"; tone: "ok"; headline: "Ready"; minHeight: 100
            Rectangle { objectName: "footer"; width: 50; height: 120 }
        }
    })",
        300, 600);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    // No minHeight is given, so 160 is the default, and this short content does not exceed it.
    EXPECT_DOUBLE_EQ(scene.item("plain")->height(), 160);
    QQuickItem* footed = scene.item("footed");
    // The footer's 120 and a margin of 20 above and below already make 160. The pill and headline
    // need room as well, so the height must be greater, well past the minHeight of 100.
    EXPECT_GT(footed->height(), 120 + 40);
    QQuickItem* footer = scene.item("footer");
    const QRectF inBanner = footer->mapRectToItem(footed, footer->boundingRect());
    // The footer ends 20 above the banner's lower edge, measured in the banner's own coordinates.
    EXPECT_DOUBLE_EQ(inBanner.bottom(), footed->height() - 20);
    EXPECT_FALSE(QuickScene::item(footed, "headline")->property("truncated").toBool());
}

} // namespace
