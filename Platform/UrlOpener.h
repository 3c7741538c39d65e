#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tandrel {

// Opens links in other programs: the one way every program here hands a URL on.
class UrlOpener {
public:
    // In the background (the other program stays behind), or the ordinary way. Both act alike on a
    // desktop, where a started program decides for itself.
    enum class Mode { background, ordinary };

    virtual ~UrlOpener() = default;

    // True when a program took the URL; does not wait for it.
    virtual bool open(const QUrl& url, Mode mode) = 0;
    // The desktop-file id ("app.tandrel.home.desktop") of the program that would open the URL.
    virtual std::optional<QString> applicationFor(const QUrl& url) const = 0;
};

} // namespace tandrel
