/*
 * Pins the design colours to their exact light and dark values, the tones to the colours they
 * stand for, and a QML binding to the current appearance. The value tests resolve colours directly
 * with a flag and leave the shared Appearance alone. The last test flips that shared object, so it
 * checks the starting state first and ends by setting it back to light.
 */
#include "TandrelDesign/TandrelColor.h"

#include "TandrelDesign/Appearance.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A row of expected values. The colour is held by reference, so filling the table at program start
// copies no colour that might not be initialised yet. Rows without a fifth value expect full
// opacity in the dark.
struct DynamicCase {
    const char* name;
    const TandrelDynamicColor& color;
    std::uint32_t light;
    std::uint32_t dark;
    double darkOpacity = 1.0;
};

const DynamicCase dynamicCases[] = {
    {"background", TandrelColor::background, 0xFBFAF7, 0x15181D},
    {"surface", TandrelColor::surface, 0xF3F0E9, 0x1E222A},
    {"surfaceRaised", TandrelColor::surfaceRaised, 0xECE8DF, 0x262B34},
    {"well", TandrelColor::well, 0xE4E0D6, 0x0E1014},
    {"text", TandrelColor::text, 0x1E222A, 0xFBFAF7},
    {"secondaryText", TandrelColor::secondaryText, 0x55534E, 0xBCC1C9},
    {"hairline", TandrelColor::hairline, 0xD9D6CF, 0xFFFFFF, 0.1},
    {"accent", TandrelColor::accent, 0x1A8CC7, 0x34AEE4},
    {"accentText", TandrelColor::accentText, 0x0B5A85, 0x5EC2EE},
    {"primaryFill", TandrelColor::primaryFill, 0x15181D, 0x34AEE4},
    {"onPrimary", TandrelColor::onPrimary, 0xFBFAF7, 0x15181D},
    {"onAccent", TandrelColor::onAccent, 0xFBFAF7, 0x15181D},
    {"ok", TandrelColor::ok, 0x17663E, 0x6FD09E},
    {"warn", TandrelColor::warn, 0x7D4900, 0xE8B04B},
    {"danger", TandrelColor::danger, 0xA8231C, 0xFF9C93},
};

std::uint32_t rgbOf(const QColor& color)
{
    // QColor::rgb() puts 0xFF in the top byte; the mask removes it so that the result compares
    // with a plain 0xRRGGBB number.
    return color.rgb() & 0xFFFFFF;
}

TEST(TandrelColor, EachDynamicMemberHasItsLightAndItsDarkValue)
{
    for (const DynamicCase& c : dynamicCases) {
        SCOPED_TRACE(c.name);
        const QColor light = c.color.resolve(false);
        const QColor dark = c.color.resolve(true);
        EXPECT_EQ(rgbOf(light), c.light);
        // The light value has to be opaque for all rows, even for hairline, whose dark value is
        // white at 0.1.
        EXPECT_DOUBLE_EQ(light.alphaF(), 1.0);
        EXPECT_EQ(rgbOf(dark), c.dark);
        // QColor stores alpha as a 16-bit integer, so 0.1 does not come back exactly and needs a
        // tolerance.
        EXPECT_NEAR(dark.alphaF(), c.darkOpacity, 1e-4);
    }
}

TEST(TandrelColor, TonesReadTheirColoursAndAccentReadsAsText)
{
    // Addresses are compared, not values: a tone must refer to the very same colour object, which
    // covers both appearances at once.
    EXPECT_EQ(&color(TandrelTone::accent), &TandrelColor::accentText);
    EXPECT_EQ(&color(TandrelTone::neutral), &TandrelColor::secondaryText);
    EXPECT_EQ(&color(TandrelTone::ok), &TandrelColor::ok);
    EXPECT_EQ(&color(TandrelTone::warn), &TandrelColor::warn);
    EXPECT_EQ(&color(TandrelTone::danger), &TandrelColor::danger);
    // The light warn is 0x7D4900, whose last byte is zero.
    EXPECT_EQ(TandrelColor::warn.resolve(false).blue(), 0);
    for (bool dark : {false, true})
        EXPECT_EQ(TandrelColor::onAccent.resolve(dark), TandrelColor::onPrimary.resolve(dark));
}

TEST(TandrelColor, SurfaceMembersCarryTheirOpacities)
{
    EXPECT_NEAR(TandrelColor::card.resolve(false).alphaF(), 0.92, 1e-4);
    // The card's dark colour is the same 0x1E222A as the dark surface.
    EXPECT_EQ(rgbOf(TandrelColor::card.resolve(true)), 0x1E222Au);
    EXPECT_NEAR(TandrelColor::glow.resolve(false).alphaF(), 0.16, 1e-4);
    EXPECT_NEAR(TandrelColor::glow.resolve(true).alphaF(), 0.14, 1e-4);
    EXPECT_EQ(rgbOf(TandrelColor::aquaOnLight), 0x1A8CC7u);
    EXPECT_EQ(rgbOf(TandrelColor::midnightDeep), 0x0E1014u);
}

// A view bound to a dynamic colour repaints with the other value when the appearance flips.
TEST(TandrelColor, QmlBindingRepaintsWhenTheAppearanceFlips)
{
    Appearance* appearance = Appearance::instance();
    ASSERT_FALSE(appearance->dark()) << "the tests start in the light appearance";

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport TandrelDesign\n"
                      "Rectangle { width: 8; height: 8; color: TandrelColor.text }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << qPrintable(component.errorString());

    QQuickWindow window;
    window.resize(8, 8);
    auto* rectangle = qobject_cast<QQuickItem*>(object.get());
    rectangle->setParentItem(window.contentItem());
    window.show();

    // (4, 4) is the middle of the 8 by 8 rectangle. Each grab renders the window again, so no
    // event loop run is needed between a flip and its check.
    EXPECT_EQ(rgbOf(window.grabWindow().pixelColor(4, 4)), 0x1E222Au);
    appearance->setDark(true);
    EXPECT_EQ(rgbOf(window.grabWindow().pixelColor(4, 4)), 0xFBFAF7u);
    // Flipping back tests the other direction and also restores the light appearance that other
    // tests rely on.
    appearance->setDark(false);
    EXPECT_EQ(rgbOf(window.grabWindow().pixelColor(4, 4)), 0x1E222Au);
}

} // namespace
