#include "TandrelDesign/Painting/TandrelCachedPaint.h"

#include "QuickScene.h"

#include <gtest/gtest.h>

namespace {

// Twenty capsules of one look in a row of 10-point cells, and a gradient square below them.
const char* rowsScene = R"(Rectangle {
    width: 220; height: 60; color: "white"
    Row {
        Repeater {
            model: 20
            TandrelShape { objectName: "capsule" + index; width: 10; height: 20; radius: 5; fillColor: "#2060c0" }
        }
    }
    TandrelShape {
        objectName: "square"; y: 30; width: 30; height: 30
        fill: TandrelLinearGradient { objectName: "wash"; colors: ["#ff0000", "#ff0000"] }
    }
    TandrelShape { objectName: "clear"; x: 40; y: 30; width: 30; height: 30 }
})";

TEST(TandrelCachedPaint, OneLookIsPaintedOnceForEveryItemAndWindowAndAChangeIsPaintedAnew)
{
    const int before = TandrelCachedPaint::paintedPictures();
    {
        QuickScene scene(rowsScene, 220, 60);
        ASSERT_TRUE(scene) << qPrintable(scene.errors());
        QImage grab = scene.grab();
        EXPECT_EQ(rgbAt(grab, 5, 10), 0x2060C0u);
        EXPECT_EQ(rgbAt(grab, 195, 10), 0x2060C0u);
        EXPECT_EQ(rgbAt(grab, 15, 45), 0xFF0000u);
        // The capsules' one picture and the square's; the shape with nothing to fill paints none.
        EXPECT_EQ(TandrelCachedPaint::paintedPictures() - before, 2);

        // A colour, a gradient's stops and a size are each a look of their own.
        scene.item("capsule3")->setProperty("fillColor", QColor(0x10, 0xA0, 0x30));
        scene.item("square")->findChild<QObject*>("wash")->setProperty("colors", QVariantList { "#0000ff", "#0000ff" });
        grab = scene.grab();
        EXPECT_EQ(rgbAt(grab, 35, 10), 0x10A030u);
        EXPECT_EQ(rgbAt(grab, 45, 10), 0x2060C0u);
        EXPECT_EQ(rgbAt(grab, 15, 45), 0x0000FFu);
        scene.item("capsule5")->setWidth(9);
        grab = scene.grab();
        EXPECT_EQ(rgbAt(grab, 54, 10), 0x2060C0u);
        EXPECT_EQ(TandrelCachedPaint::paintedPictures() - before, 5);
    }
    // The next window of the same items paints nothing again.
    QuickScene again(rowsScene, 220, 60);
    ASSERT_TRUE(again) << qPrintable(again.errors());
    EXPECT_EQ(rgbAt(again.grab(), 5, 10), 0x2060C0u);
    EXPECT_EQ(TandrelCachedPaint::paintedPictures() - before, 5);
}

} // namespace
