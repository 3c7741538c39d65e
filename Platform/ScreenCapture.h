#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace tandrel {

// The platform's screen capture: the windows that can be shared, and the pixels of one of them.
class ScreenCapture {
public:
    struct Window {
        quintptr id = 0;
        qint64 ownerPid = 0;
        int layer = 0; // 0 is the normal window layer
        QRectF frame; // in points
        bool active = false;
        std::optional<QString> title;

        bool operator==(const Window&) const = default;
    };

    virtual ~ScreenCapture();

    // Whether this process may capture the screen, asked without prompting the person.
    virtual bool isAllowed() = 0;
    // The windows on screen, desktop windows left out, in the platform's order.
    virtual std::vector<Window> shareableWindows() = 0;
    // Pixels per point where the window is shown.
    virtual double scale(const Window& window) = 0;
    // The window's pixels, drawn at the size; a null image when the window is gone.
    virtual QImage picture(const Window& window, QSize size) = 0;
};

} // namespace tandrel
