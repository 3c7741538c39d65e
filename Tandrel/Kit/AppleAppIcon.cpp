/*
 * Finds the icons of installed apps by bundle identifier and serves them to Qt Quick. A view's
 * request reaches requestImage, which asks AppleAppIcons; that answers from its cache or looks up
 * the bundle in the workspace and loads the PNG. The cache keeps the full-size image, and scaling
 * is done anew for each request.
 */
#include "Tandrel/Kit/AppleAppIcon.h"

#include "Platform/Workspace.h"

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

} // namespace AppleAppIcon

std::optional<QImage> AppleAppIcons::image(const QString& bundleID)
{
    // A cached icon is returned without asking the workspace again, so it stays even if the app is
    // removed meanwhile.
    if (const auto found = m_cache.constFind(bundleID); found != m_cache.cend())
        return *found;
    const std::optional<QString> bundle = m_workspace.applicationPath(bundleID);
    if (!bundle)
        return std::nullopt;
    QImage icon(*bundle + QStringLiteral("/Contents/Resources/AppIcon.png"));
    if (icon.isNull())
        return std::nullopt;
    m_cache.insert(bundleID, icon);
    return icon;
}

AppleAppIconProvider::AppleAppIconProvider(AppleAppIcons& icons)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_icons(icons)
{
}

QImage AppleAppIconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    QImage icon = m_icons.image(id).value_or(QImage());
    // An unset requested size is invalid and leaves the icon at full size. Otherwise it is fitted
    // inside: 512 by 512 asked for at 64 by 32 becomes 32 by 32.
    if (!icon.isNull() && requestedSize.isValid())
        icon = icon.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = icon.size();
    return icon;
}

} // namespace tandrel
