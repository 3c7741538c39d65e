/*
 * Checks the smaller components: status pill, section header, icon badge and the four button
 * styles. Scenes are built from short QML text, and most checks read properties of named inner
 * parts; the fill and sheen tests read grabbed pixels instead, because they concern what is
 * finally drawn. Tests that need the dark appearance hold an AppearanceScope declared before the
 * scene, so the scene is built and destroyed while that appearance is set.
 */
#include "QuickScene.h"
#include "TandrelDesign/TandrelColor.h"

#include <gtest/gtest.h>

namespace {

QColor colorOf(QQuickItem* item, const char* property)
{
    // A property that is missing or holds no colour gives an invalid QColor rather than an error.
    return item->property(property).value<QColor>();
}

TEST(TandrelStatusPill, DrawsDotTextAndTintInTheToneColour)
{
    struct Row {
        const char* tone;
        const TandrelDynamicColor& color;
    };
    const Row rows[] = {
        { "neutral", TandrelColor::secondaryText },
        { "accent", TandrelColor::accentText },
        { "ok", TandrelColor::ok },
        { "danger", TandrelColor::danger },
    };
    for (bool dark : { false, true }) {
        AppearanceScope appearance(dark);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.tone);
            QuickScene scene(
                QStringLiteral("TandrelStatusPill { text: \"Runs now\"; tone: \"%1\" }").arg(row.tone), 120, 30);
            ASSERT_TRUE(scene) << qPrintable(scene.errors());
            const QColor want = row.color.resolve(dark);
            EXPECT_EQ(colorOf(scene.item("dot"), "fillColor"), want);
            EXPECT_EQ(colorOf(scene.item("label"), "color"), want);
            const QColor tint = colorOf(scene.item("tint"), "fillColor");
            // rgb() leaves the opacity out, so the see-through tint can equal the solid tone
            // colour here; its alpha is checked on its own below.
            EXPECT_EQ(tint.rgb(), want.rgb());
            EXPECT_NEAR(tint.alphaF(), 0.08, 0.005);
        }
    }
    // The accent tone is the accent's text colour, not its fill.
    EXPECT_NE(TandrelColor::accentText.resolve(false), TandrelColor::accent.resolve(false));
}

TEST(TandrelSectionHeader, ASubtitleRowOnlyWhenThereIsOneAndItWraps)
{
    // Leaving subtitle unset and setting it to "" are different cases: the empty string still gets
    // its row.
    QuickScene scene(R"(Column {
        TandrelSectionHeader { objectName: "none"; width: 200; title: "Sources" }
        TandrelSectionHeader { objectName: "empty"; width: 200; title: "Sources"; subtitle: "" }
        TandrelSectionHeader {
            objectName: "long"; width: 200; title: "Sources"
            subtitle: "Every place your AI agent can reach from this Mac, and how far it may go in each of them."
        }
    })",
        200, 300);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    QQuickItem* none = scene.item("none");
    QQuickItem* empty = scene.item("empty");
    EXPECT_FALSE(QuickScene::item(none, "subtitle")->isVisible());
    EXPECT_TRUE(QuickScene::item(empty, "subtitle")->isVisible());
    // The empty subtitle must add more than 4 to the height, so its row really takes up space.
    EXPECT_GT(empty->implicitHeight(), none->implicitHeight() + 4);

    QQuickItem* subtitle = QuickScene::item(scene.item("long"), "subtitle");
    // The long text has to wrap at a width of 200 and must not be cut off, which in turn makes the
    // header taller.
    EXPECT_GT(subtitle->property("lineCount").toInt(), 1);
    EXPECT_FALSE(subtitle->property("truncated").toBool());
    EXPECT_GT(scene.item("long")->implicitHeight(), empty->implicitHeight());
}

TEST(TandrelIconBadge, HoldsASymbolOrAGlyphInProportion)
{
    QuickScene scene(R"(Row {
        TandrelIconBadge { objectName: "symbolBadge"; systemName: "house"; tone: "accent"; size: 40 }
        TandrelIconBadge { objectName: "glyphBadge"; glyph: "mail"; tone: "ok"; size: 40 }
    })",
        80, 40);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    QQuickItem* symbol = QuickScene::item(scene.item("symbolBadge"), "symbol");
    EXPECT_TRUE(symbol->isVisible());
    // The symbol is 0.46 of the badge size: 40 gives 18.4.
    EXPECT_DOUBLE_EQ(symbol->width(), 18.4);
    EXPECT_EQ(colorOf(symbol, "color"), TandrelColor::accentText.resolve(false));
    EXPECT_FALSE(QuickScene::item(scene.item("symbolBadge"), "glyph")->isVisible());

    QQuickItem* glyph = QuickScene::item(scene.item("glyphBadge"), "glyph");
    EXPECT_TRUE(glyph->isVisible());
    // The glyph is drawn larger than the symbol, at 0.6 of the badge: 40 gives 24.
    EXPECT_DOUBLE_EQ(glyph->width(), 24);
    EXPECT_FALSE(QuickScene::item(scene.item("glyphBadge"), "symbol")->isVisible());
}

const char* const buttonStyles[] = { "TandrelPrimaryButtonStyle", "TandrelSecondaryButtonStyle",
    "TandrelGlassButtonStyle", "TandrelDestructiveButtonStyle" };

TEST(TandrelButtonStyles, KeepTheirLeastHeightAndShowPressAndDisabled)
{
    for (const char* style : buttonStyles) {
        SCOPED_TRACE(style);
        QuickScene scene(QStringLiteral("%1 { text: \"Go\" }").arg(QLatin1String(style)), 120, 60);
        ASSERT_TRUE(scene) << qPrintable(scene.errors());
        QQuickItem* button = scene.root();
        EXPECT_GE(button->height(), 34);
        EXPECT_DOUBLE_EQ(button->opacity(), 1);

        // The pressed state is set directly, so no mouse event is involved and it lasts until it
        // is cleared below.
        button->setProperty("down", true);
        // Gives the change time to finish; a value read halfway through an animation would fail
        // the exact comparisons.
        QuickScene::wait(120);
        EXPECT_DOUBLE_EQ(button->opacity(), 0.82);
        EXPECT_DOUBLE_EQ(button->scale(), 0.98);

        button->setEnabled(false);
        QuickScene::wait(120);
        // Disabled wins over pressed: the opacity is 0.45, neither 0.82 nor the product of the
        // two, 0.369.
        EXPECT_DOUBLE_EQ(button->opacity(), 0.45);
        button->setProperty("down", false);
        QuickScene::wait(120);
        EXPECT_DOUBLE_EQ(button->opacity(), 0.45);
        // The scale follows the press alone, so it returns to 1 on release although the button is
        // still disabled.
        EXPECT_DOUBLE_EQ(button->scale(), 1);
    }
}

TEST(TandrelButtonStyles, TheLabelIsTheButtonFontWithItsTracking)
{
    QuickScene scene("TandrelSecondaryButtonStyle { text: \"Decline\" }", 120, 60);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    const QFont font = scene.item("label")->property("font").value<QFont>();
    EXPECT_EQ(font.pixelSize(), 13);
    // The tolerance is one 64th, enough for a spacing kept in 64ths: 25/64 is 0.390625, within
    // 0.015625 of 0.4.
    EXPECT_NEAR(font.letterSpacing(), 0.4, 1.0 / 64);
    QQuickItem* button = scene.root();
    EXPECT_DOUBLE_EQ(button->property("leftPadding").toDouble(), 18);
    EXPECT_DOUBLE_EQ(button->property("topPadding").toDouble(), 9);
}

TEST(TandrelButtonStyles, DestructiveLabelContrastsWithTheDangerFill)
{
    struct Row {
        bool dark;
        std::uint32_t label;
        std::uint32_t fill;
    };
    // The label changes with the appearance because the fill does: white on dark red in light,
    // near-black on pale red in dark.
    for (const Row& row : { Row { false, 0xFFFFFF, 0xA8231C }, Row { true, 0x15181D, 0xFF9C93 } }) {
        SCOPED_TRACE(row.dark ? "dark" : "light");
        AppearanceScope appearance(row.dark);
        QuickScene scene("TandrelDestructiveButtonStyle { text: \"Revoke\" }", 120, 60);
        ASSERT_TRUE(scene) << qPrintable(scene.errors());
        EXPECT_EQ(colorOf(scene.item("label"), "color").rgb() & 0xFFFFFF, row.label);
        // The pixel lies 6 in from the left edge at half height, so that it meets the fill and not
        // the label.
        EXPECT_EQ(rgbAt(scene.grab(), 6, int(scene.root()->height() / 2)), row.fill);
    }
}

TEST(TandrelButtonStyles, PrimaryFillCarriesASheenOnItsUpperHalf)
{
    // The empty text keeps letters out of the sampled column, x 80, which is the middle of a
    // button running from 20 to 140.
    QuickScene scene(R"(Rectangle {
        width: 160; height: 80; color: TandrelColor.background
        TandrelPrimaryButtonStyle { x: 20; y: 10; width: 120; text: "" }
    })",
        160, 80);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    const QImage grab = scene.grab();
    // The button starts at y 10. At the least height of 34 its middle is 17 down, so 26 is in the
    // plain lower half and 6 in the upper half with the sheen.
    EXPECT_EQ(rgbAt(grab, 80, 10 + 26), 0x15181Du);
    // The fill's channels add up to 21 + 24 + 29 = 74, so the upper pixel must come to more than
    // 84.
    EXPECT_GT(lightness(rgbAt(grab, 80, 10 + 6)), lightness(0x15181D) + 10);
}

TEST(TandrelButtonStyles, TheGlassButtonIsTheUntintedMaterialCapsule)
{
    QuickScene scene("TandrelGlassButtonStyle { text: \"Later\" }", 120, 60);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    EXPECT_TRUE(scene.item("material")->isVisible());
    EXPECT_FALSE(scene.item("tint")->isVisible());
    // 0xF3F0E9 is the light value of TandrelColor::surface; the mask drops the alpha byte.
    EXPECT_EQ(colorOf(scene.item("material"), "fillColor").rgb() & 0xFFFFFF, 0xF3F0E9u);
}

} // namespace
