/*
 * Checks how a picture of an app's window is made: which window is chosen, how large the picture
 * gets, and how the JPEG quality falls until the bytes fit. The first two rules are plain
 * functions, tested without a desktop. The capture tests run a capturer over a simulated desktop
 * built from JSON, with an encoder that records each quality it is asked for. The test keeps hold
 * of that encoder, so the order of the tries can be read after a capture, even one that failed.
 */
#include "MacKit/AppControl/SCKCapturer.h"

#include "ActionFailure.h"
#include "MacKit/Actions/ActionError.h"
#include "support/Await.h"
#include "support/SimulatedDesktop.h"

#include <gtest/gtest.h>

#include <map>

using namespace tandrel;
using namespace Qt::Literals::StringLiterals;
using test::simulatedDesktop;

namespace {

using Window = ScreenCapture::Window;

Window window(quintptr id, qint64 pid, QRectF frame, int layer = 0, bool active = false)
{
    // Filled by position: the layer stands before the frame here, unlike in the parameters.
    return { id, pid, layer, frame, active, u"W%1"_s.arg(id) };
}

// Answers each quality with a JPEG of the length the test gives, and counts the encodings.
class SizedEncoder : public JPEGEncoder {
public:
    explicit SizedEncoder(std::map<int, qsizetype> sizes)
        : m_sizes(std::move(sizes))
    {
    }
    std::optional<QByteArray> encode(const QImage&, int quality) override
    {
        qualities.push_back(quality);
        // The bytes are no real JPEG, since only their number matters to the size limit. A quality
        // missing from the map makes at() throw, so a try outside the four listed steps fails the
        // test.
        return QByteArray(m_sizes.at(quality), 'j');
    }
    std::vector<int> qualities;

private:
    std::map<int, qsizetype> m_sizes;
};

// The real encoder, counted.
class CountedEncoder : public QtJPEGEncoder {
public:
    std::optional<QByteArray> encode(const QImage& image, int quality) override
    {
        qualities.push_back(quality);
        return QtJPEGEncoder::encode(image, quality);
    }
    std::vector<int> qualities;
};

const UIApp viewer { u"Viewer"_s, u"com.example.Viewer"_s, 3 };

QByteArray viewerWith(const QByteArray& windows)
{
    return R"({"apps": [{"pid": 3, "name": "Viewer", "windows": [)" + windows + "]}]}";
}

} // namespace

// Windows of other apps, on other layers or only 1 point wide drop out. Among the rest an active
// one wins, then the largest area, then the earlier one: 200 × 100 and 100 × 200 both come to
// 20000, so window 1 stays.
TEST(SCKCapturer, choosesTheWindowToPicture)
{
    const QRectF big(0, 0, 400, 300);
    const QRectF small(0, 0, 100, 100);
    struct Case {
        const char* name;
        std::vector<Window> windows;
        std::optional<quintptr> chosen;
    } cases[] = {
        { "another app's only", { window(1, 9, big) }, std::nullopt },
        { "a 1-point-wide window", { window(1, 3, QRectF(0, 0, 1, 300)) }, std::nullopt },
        { "another layer", { window(1, 3, big, 3) }, std::nullopt },
        { "the only one", { window(1, 3, small), window(2, 3, big, 8) }, 1 },
        { "the active one over a larger one", { window(1, 3, big), window(2, 3, small, 0, true) }, 2 },
        { "the largest", { window(1, 3, small), window(2, 3, big) }, 2 },
        { "the first of equal areas", { window(1, 3, QRectF(0, 0, 200, 100)), window(2, 3, QRectF(0, 0, 100, 200)) }, 1 },
    };
    for (const Case& c : cases) {
        const auto chosen = SCKCapturer::choose(c.windows, 3);
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, c.chosen) << c.name;
    }
}

TEST(SCKCapturer, sizesThePictureWithinTheLongestSide)
{
    // At scale 2 the window has 2880 × 1800 pixels. The longer side is cut to 1600, and 1800 ×
    // 1600 / 2880 gives 1000.
    EXPECT_EQ(SCKCapturer::pictureSize({ 1440, 900 }, 2, 1600), QSize(1600, 1000));
    EXPECT_EQ(SCKCapturer::pictureSize({ 400, 300 }, 2, 1600), QSize(800, 600)) << "never enlarged";
    // Shrinking by 1600 / 3201 leaves a height of about 0.9997, which must not be cut down to 0.
    EXPECT_EQ(SCKCapturer::pictureSize({ 3201, 2 }, 1, 1600), QSize(1600, 1)) << "at least one pixel";
    EXPECT_EQ(SCKCapturer::pictureSize({ 2.5, 1.5 }, 1, 1600), QSize(3, 2)) << "halves away from zero";
}

TEST(SCKCapturer, encodesAtFallingQualitiesUntilItFits)
{
    // The window has no title, so the picture's window is expected to be empty below.
    const auto desktop = simulatedDesktop(viewerWith(R"({"AXPosition": [0, 0], "AXSize": [400, 300]})"));
    // Each case runs against a limit of 200 bytes, which is inclusive: 200 bytes at quality 35
    // fit, 201 do not.
    struct Case {
        const char* name;
        std::map<int, qsizetype> sizes;
        std::vector<int> tried;
        bool fits;
    } cases[] = {
        { "a fit at once", { { 80, 100 }, { 65, 90 }, { 50, 80 }, { 35, 70 } }, { 80 }, true },
        { "a fit at the last", { { 80, 400 }, { 65, 300 }, { 50, 201 }, { 35, 200 } }, { 80, 65, 50, 35 }, true },
        { "no fit", { { 80, 400 }, { 65, 300 }, { 50, 250 }, { 35, 201 } }, { 80, 65, 50, 35 }, false },
    };
    for (const Case& c : cases) {
        const auto encoder = std::make_shared<SizedEncoder>(c.sizes);
        SCKCapturer capturer(desktop, encoder);
        if (c.fits) {
            const WindowCapturer::Picture picture = awaitTask(capturer.capture(viewer, 1600, 200));
            // The last quality tried is the one whose bytes are returned.
            EXPECT_EQ(picture.jpeg.size(), c.sizes.at(c.tried.back())) << c.name;
            EXPECT_EQ(QSize(picture.width, picture.height), QSize(800, 600)) << c.name;
            EXPECT_EQ(picture.window, std::nullopt) << c.name;
        } else {
            EXPECT_EQ(test::actionFailure(capturer.capture(viewer, 1600, 200)),
                u"The window of Viewer is too detailed to send as a picture under the size limit. Read it as text with mac_read_app instead."_s);
        }
        EXPECT_EQ(encoder->qualities, c.tried) << c.name;
    }
}

TEST(SCKCapturer, picturesTheSimulatedDesktopWithTheRealEncoder)
{
    // Each app holds a trap. Viewer's hidden window is larger and active but off screen, Static's
    // palette is larger but on layer 3, and Bare's only window is too small to count.
    const auto desktop = simulatedDesktop(R"({"scale": 2, "apps": [{"pid": 3, "name": "Viewer", "windows": [
        {"AXTitle": "Plain", "AXPosition": [0, 0], "AXSize": [1440, 900], "AXChildren": [
          {"AXRole": "AXButton", "AXPosition": [100, 100], "AXSize": [200, 40]}]},
        {"AXTitle": "Hidden", "AXPosition": [0, 0], "AXSize": [3000, 3000], "onScreen": false, "active": true}]},
      {"pid": 4, "name": "Static", "windows": [{"AXTitle": "Noise", "picture": "noise", "AXPosition": [0, 0], "AXSize": [1440, 900]},
        {"AXTitle": "Palette", "layer": 3, "AXPosition": [0, 0], "AXSize": [2000, 2000]}]},
      {"pid": 5, "name": "Bare", "windows": [{"AXTitle": "Tiny", "AXPosition": [0, 0], "AXSize": [1, 1]}]}]})");
    const auto encoder = std::make_shared<CountedEncoder>();
    SCKCapturer capturer(desktop, encoder);
    EXPECT_TRUE(capturer.isAllowed());

    const WindowCapturer::Picture plain = awaitTask(capturer.capture(viewer, 1600, 360000));
    EXPECT_EQ(plain.window, u"Plain"_s);
    EXPECT_EQ(QSize(plain.width, plain.height), QSize(1600, 1000));
    EXPECT_EQ(encoder->qualities, std::vector<int> { 80 });
    // Decoding the bytes shows that the size reported beside the JPEG is the size of the image in
    // it.
    const QImage decoded = QImage::fromData(plain.jpeg, "JPEG");
    EXPECT_EQ(decoded.size(), QSize(1600, 1000));

    // The encoder is shared by all captures here, so the 80 from the first must go before the next
    // tries are compared.
    encoder->qualities.clear();
    EXPECT_EQ(test::actionFailure(capturer.capture({ u"Static"_s, std::nullopt, 4 }, 1600, 360000)),
        u"The window of Static is too detailed to send as a picture under the size limit. Read it as text with mac_read_app instead."_s);
    EXPECT_EQ(encoder->qualities, (std::vector<int> { 80, 65, 50, 35 }));
    EXPECT_EQ(test::actionFailure(capturer.capture({ u"Bare"_s, std::nullopt, 5 }, 1600, 360000)), u"Bare has no window on screen to take a picture of."_s);

    const auto refused = simulatedDesktop(R"({"screenRecording": false})");
    EXPECT_FALSE(SCKCapturer(refused).isAllowed());
}
