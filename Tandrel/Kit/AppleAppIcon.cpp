#include "Tandrel/Kit/AppleAppIcon.h"

#include "Platform/Workspace.h"

#include <QHash>

namespace tandrel {

namespace AppleAppIcon {

const std::map<AppleService, QString>& serviceBundleIDs()
{
    static const std::map<AppleService, QString> table {
        { AppleService::reminders, QStringLiteral("com.apple.reminders") },
        { AppleService::notes, QStringLiteral("com.apple.Notes") },
        { AppleService::drive, QStringLiteral("com.apple.iCloudDriveApp") },
        { AppleService::photos, QStringLiteral("com.apple.Photos") },
        { AppleService::music, QStringLiteral("com.apple.Music") },
        { AppleService::tv, QStringLiteral("com.apple.TV") },
        { AppleService::messages, QStringLiteral("com.apple.MobileSMS") },
        { AppleService::airdrop, QStringLiteral("com.apple.finder.Open-AirDrop") },
        { AppleService::calendar, QStringLiteral("com.apple.iCal") },
        { AppleService::contacts, QStringLiteral("com.apple.AddressBook") },
    };
    return table;
}

std::optional<QImage> image(const Workspace& workspace, const QString& bundleID)
{
    static QHash<QString, QImage> cache;
    if (const auto found = cache.constFind(bundleID); found != cache.cend())
        return *found;
    const std::optional<QString> bundle = workspace.applicationPath(bundleID);
    if (!bundle)
        return std::nullopt;
    QImage icon(*bundle + QStringLiteral("/Contents/Resources/AppIcon.png"));
    if (icon.isNull())
        return std::nullopt;
    cache.insert(bundleID, icon);
    return icon;
}

} // namespace AppleAppIcon

AppleAppIconProvider::AppleAppIconProvider(const Workspace& workspace)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_workspace(workspace)
{
}

QImage AppleAppIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QImage icon = AppleAppIcon::image(m_workspace, id).value_or(QImage());
    if (!icon.isNull() && requestedSize.isValid())
        icon = icon.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = icon.size();
    return icon;
}

} // namespace tandrel
