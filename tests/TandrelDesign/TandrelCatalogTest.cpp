/*
 * Checks the gallery twice over: as image files written by the renderer, and as a live catalog
 * page in a window. The file test looks at names, size and background pixels. The live tests
 * compare swatch pixels with the C++ colour constants and click the switches to see which state
 * property changes.
 */
#include "QuickScene.h"
#include "TandrelDesign/Gallery/GalleryRenderer.h"
#include "TandrelDesign/TandrelColor.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TandrelGallery, WritesBothAppearancesAsTallAsThePage)
{
    // The folder is deleted when this object goes out of scope, so the images have to be loaded
    // within the test.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList written = GalleryRenderer::write(folder.path());
    ASSERT_EQ(written.size(), 2);
    // The order matters: the renderer must return the light file first, and the backgrounds below
    // are matched by the same index.
    const QString names[] = { "gallery-light.png", "gallery-dark.png" };
    const std::uint32_t backgrounds[] = { 0xFBFAF7, 0x15181D };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(qPrintable(names[i]));
        EXPECT_TRUE(written[i].endsWith(names[i]));
        const QImage image(written[i]);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), GalleryRenderer::pageWidth);
        // The page runs from the product name well past the last buttons, not one screen's worth.
        EXPECT_GT(image.height(), 2000);
        EXPECT_EQ(rgbAt(image, 2, 2), backgrounds[i]);
        EXPECT_EQ(rgbAt(image, 2, image.height() - 3), backgrounds[i]);
    }
}

// The whole page in a window as tall as it, so every piece is on screen.
const char* catalogScene = "TandrelCatalog { width: 720; height: contentHeight }";

TEST(TandrelGallery, EachSwatchIsItsColour)
{
    // The position in this array is the number in the object name, so swatch0 is the background
    // and swatch7 is danger. A change here must also keep the loop's count of 8 right.
    const TandrelDynamicColor* swatches[]
        = { &TandrelColor::background, &TandrelColor::surface, &TandrelColor::surfaceRaised, &TandrelColor::text,
              &TandrelColor::accent, &TandrelColor::ok, &TandrelColor::warn, &TandrelColor::danger };
    for (bool dark : { false, true }) {
        AppearanceScope appearance(dark);
        QuickScene scene(catalogScene, 720, 4000);
        ASSERT_TRUE(scene) << qPrintable(scene.errors());
        const QImage grab = scene.grab();
        for (int i = 0; i < 8; ++i) {
            QQuickItem* swatch = scene.item(QStringLiteral("swatch%1").arg(i));
            ASSERT_TRUE(swatch) << i;
            // The scene position is used directly as an image pixel, which needs a grab with one
            // pixel per unit.
            const QPointF centre = swatch->mapToScene(QPointF(15, 15));
            EXPECT_EQ(rgbAt(grab, int(centre.x()), int(centre.y())), swatches[i]->resolve(dark).rgb() & 0xFFFFFF)
                << (dark ? "dark " : "light ") << i;
        }
    }
}

TEST(TandrelGallery, EachSwitchChangesOnlyItsOwnState)
{
    QuickScene scene(catalogScene, 720, 4000);
    ASSERT_TRUE(scene) << qPrintable(scene.errors());
    QObject* catalog = scene.object();
    // Reads the live properties at each call, in the order mail, calendar, paused.
    const auto state = [&] {
        return std::array<bool, 3> { catalog->property("mailOn").toBool(), catalog->property("calendarShared").toBool(),
            catalog->property("paused").toBool() };
    };
    EXPECT_EQ(state(), (std::array<bool, 3> { true, true, false }));
    scene.click(QuickScene::item(scene.item("mailSource"), "switch"));
    // The clicks build on one another in one scene, so the expected states carry over: the mail
    // switch stays off in the later checks.
    EXPECT_EQ(state(), (std::array<bool, 3> { false, true, false }));
    scene.click(QuickScene::item(scene.item("calendarConsent"), "switch"));
    EXPECT_EQ(state(), (std::array<bool, 3> { false, false, false }));
    scene.click(QuickScene::item(scene.item("pauseSwitch"), "switch"));
    EXPECT_EQ(state(), (std::array<bool, 3> { false, false, true }));
}

} // namespace
