#pragma once

#include "MacKit/AppControl/UIRecords.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tandrel {

// A JPEG picture of one app's window within a longest side and a byte limit.
class WindowCapturer {
public:
    struct Picture {
        QByteArray jpeg;
        int width = 0; // pixels, as captured
        int height = 0;
        std::optional<QString> window; // the pictured window's title
    };

    virtual ~WindowCapturer();

    // Whether this app may capture the screen, asked without prompting the person.
    virtual bool isAllowed() const = 0;
    // Asks for the permission where the platform shows its question, and answers whether it is given
    // now; without a question to show, the answer is isAllowed's.
    virtual bool requestAccess() { return isAllowed(); }
    // Throws ActionError with its own sentence when no window or no fitting picture can be had.
    virtual QCoro::Task<Picture> capture(UIApp app, int maxSide, qsizetype maxBytes) = 0;
};

} // namespace tandrel
