/*
 * Takes a JPEG picture of one window of an app, on a worker. The window is picked from the
 * shareable list, its size in points becomes a bounded pixel size, and the picture is captured
 * once at that size. That one picture is then encoded until the bytes fit, so quality is given up
 * but not size. A missing window or a picture that never fits ends in an ActionError.
 */
#include "MacKit/AppControl/SCKCapturer.h"

#include "DeviceBridge/Async/Worker.h"
#include "MacKit/Actions/ActionError.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tandrel {

namespace {

// Tried in this order, and the first that fits wins, so the values must fall from best to worst.
constexpr int qualities[] { 80, 65, 50, 35 };

} // namespace

SCKCapturer::SCKCapturer(std::shared_ptr<ScreenCapture> screen, std::shared_ptr<JPEGEncoder> encoder)
    : m_screen(std::move(screen))
    , m_encoder(std::move(encoder))
{
}

bool SCKCapturer::isAllowed() const
{
    return m_screen->isAllowed();
}

std::optional<ScreenCapture::Window> SCKCapturer::choose(const std::vector<ScreenCapture::Window>& windows, qint64 pid)
{
    std::vector<ScreenCapture::Window> candidates;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(candidates), [pid](const ScreenCapture::Window& window) {
        return window.ownerPid == pid && window.layer == 0 && window.frame.width() > 1 && window.frame.height() > 1;
    });
    if (candidates.empty())
        return std::nullopt;
    // Searched among the candidates only, so an active window on another layer does not win over a
    // normal one.
    if (const auto active = std::find_if(candidates.begin(), candidates.end(), [](const auto& window) { return window.active; });
        active != candidates.end())
        return *active;
    // max_element keeps the first of equal areas.
    return *std::max_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        return a.frame.width() * a.frame.height() < b.frame.width() * b.frame.height();
    });
}

QSize SCKCapturer::pictureSize(const QSizeF& points, double scale, int maxSide)
{
    const double width = points.width() * scale;
    const double height = points.height() * scale;
    // With 1000 by 600 points at scale 2 and a limit of 1500, the 2000 by 1200 pixels shrink by
    // 0.75 to 1500 by 900.
    const double factor = std::min(1.0, maxSide / std::max(width, height));
    return { std::max(1, int(std::round(width * factor))), std::max(1, int(std::round(height * factor))) };
}

QCoro::Task<WindowCapturer::Picture> SCKCapturer::capture(UIApp app, int maxSide, qsizetype maxBytes)
{
    // Capturing and encoding take a while: a worker does both, so the link goes on meanwhile.
    QCoro::Task<Picture> capturing = Async::onWorker([screen = m_screen, encoder = m_encoder, app, maxSide, maxBytes] {
        const std::optional<ScreenCapture::Window> window = choose(screen->shareableWindows(), app.pid);
        const QString noWindow = app.name + u" has no window on screen to take a picture of."_s;
        if (!window)
            throw ActionError(noWindow);
        const QSize size = pictureSize(window->frame.size(), screen->scale(*window), maxSide);
        const QImage image = screen->picture(*window, size);
        if (image.isNull())
            throw ActionError(noWindow);
        for (const int quality : qualities) {
            std::optional<QByteArray> jpeg = encoder->encode(image, quality);
            // A failed encode and one over the limit are treated alike: the next lower quality
            // gets its turn.
            if (jpeg && jpeg->size() <= maxBytes)
                return Picture { std::move(*jpeg), image.width(), image.height(), window->title };
        }
        throw ActionError(u"The window of "_s + app.name
            + u" is too detailed to send as a picture under the size limit. Read it as text with mac_read_app instead."_s);
    });
    co_return co_await std::move(capturing);
}

} // namespace tandrel
