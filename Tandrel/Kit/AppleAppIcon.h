#pragma once

#include "DeviceBridge/Services/AppleService.h"

#include <QImage>
#include <QQuickImageProvider>
#include <QString>

#include <map>
#include <optional>

namespace tandrel {

class Workspace;

// The icons of installed apps by bundle identifier, for the Apple services' rows and tiles.
namespace AppleAppIcon {

// The Apple app whose icon stands for each service; the Apple TV and alarms have none.
const std::map<AppleService, QString>& serviceBundleIDs();

// "Contents/Resources/AppIcon.png" of the installed bundle. An installed app's icon is read once and
// kept for the life of the process; an app that is not installed, or whose icon cannot be read,
// gives none and is asked for again next time. Main thread only.
std::optional<QImage> image(const Workspace& workspace, const QString& bundleID);

} // namespace AppleAppIcon

// "image://appleAppIcon/BUNDLE_ID" for the views. Synchronous, so it answers on the main thread.
class AppleAppIconProvider : public QQuickImageProvider {
public:
    static inline const QString name = QStringLiteral("appleAppIcon");

    explicit AppleAppIconProvider(const Workspace& workspace);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    const Workspace& m_workspace;
};

} // namespace tandrel
