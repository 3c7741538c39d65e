#pragma once

#include "DeviceBridge/Services/AppleService.h"

#include <QHash>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include <map>
#include <optional>

namespace tandrel {

class Workspace;

// The Apple app whose icon stands for each service; the Apple TV and alarms have none.
namespace AppleAppIcon {

const std::map<AppleService, QString>& serviceBundleIDs();

} // namespace AppleAppIcon

// The icons of installed apps by bundle identifier, for the Apple services' rows and tiles, from
// "Contents/Resources/AppIcon.png" of the installed bundle. An installed app's icon is read once and
// kept as long as this object (the windows' environment has one); an app that is not installed, or
// whose icon cannot be read, gives none and is asked for again next time. Main thread only.
class AppleAppIcons {
public:
    explicit AppleAppIcons(const Workspace& workspace) : m_workspace(workspace) { }

    std::optional<QImage> image(const QString& bundleID);

private:
    const Workspace& m_workspace;
    QHash<QString, QImage> m_cache;
};

// "image://appleAppIcon/BUNDLE_ID" for the views. Synchronous, so it answers on the main thread.
class AppleAppIconProvider : public QQuickImageProvider {
public:
    static inline const QString name = QStringLiteral("appleAppIcon");

    explicit AppleAppIconProvider(AppleAppIcons& icons);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    AppleAppIcons& m_icons;
};

} // namespace tandrel
