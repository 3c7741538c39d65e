#pragma once

#include "MacKit/AppControl/JPEGEncoder.h"
#include "MacKit/AppControl/WindowCapturer.h"
#include "Platform/ScreenCapture.h"

#include <QSize>

#include <memory>
#include <optional>
#include <vector>

namespace tandrel {

// Window pictures over the platform's screen capture: the app's front window on the normal layer,
// taken at most `maxSide` pixels long and encoded at falling JPEG qualities until it fits.
class SCKCapturer : public WindowCapturer {
public:
    SCKCapturer(std::shared_ptr<ScreenCapture> screen, std::shared_ptr<JPEGEncoder> encoder = std::make_shared<QtJPEGEncoder>());

    bool isAllowed() const override;
    QCoro::Task<Picture> capture(UIApp app, int maxSide, qsizetype maxBytes) override;

    // The app's window to picture among the shareable ones: layer 0 and larger than 1 by 1 point;
    // the active one, else the only one, else the largest, the first of equal areas. None when there
    // is no such window.
    static std::optional<ScreenCapture::Window> choose(const std::vector<ScreenCapture::Window>& windows, qint64 pid);
    // The picture's size in pixels: never enlarged, the longer side at most `maxSide`, halves rounded
    // away from zero, at least 1 pixel each way.
    static QSize pictureSize(const QSizeF& points, double scale, int maxSide);

private:
    std::shared_ptr<ScreenCapture> m_screen;
    std::shared_ptr<JPEGEncoder> m_encoder;
};

} // namespace tandrel
