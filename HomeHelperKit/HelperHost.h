#pragma once

#include <QString>
#include <QUrl>

namespace tandrel {

// The helper program as its controller sees it.
class HelperHost {
public:
    virtual ~HelperHost() = default;

    // This Mac's name.
    virtual QString deviceName() const = 0;
    // Registers the helper to start at login, or unregisters it; throws with a sentence when it cannot.
    virtual void setLoginItem(bool on) = 0;
    // Told when Apple Home control starts and stops.
    virtual void setRunning(bool running) = 0;
    // Opens a link back to the Mac app; never fails.
    virtual void open(const QUrl& url) = 0;
};

} // namespace tandrel
