/*
 * Reads the app's names and its support address out of the information list, with fallbacks where
 * a name is missing.
 */
#include "Tandrel/Texts/AppInfo.h"

namespace tandrel {

namespace {

std::optional<QString> text(const JSONObject& info, const char* key)
{
    const auto found = info.find(QString::fromLatin1(key));
    if (found == info.end())
        return std::nullopt;
    return found->second.stringValue();
}

} // namespace

QString appDisplayName(const JSONObject& info)
{
    if (auto name = text(info, "CFBundleDisplayName"))
        return *name;
    if (auto name = text(info, "CFBundleName"))
        return *name;
    return QStringLiteral("App");
}

QString bundleIdentifier(const JSONObject& info)
{
    const auto identifier = text(info, "CFBundleIdentifier");
    // An empty identifier counts as missing too, so the prefix is never empty.
    return identifier && !identifier->isEmpty() ? *identifier : QStringLiteral("mac");
}

std::optional<QUrl> supportBaseURL(const JSONObject& info)
{
    const auto address = text(info, "BridgeSupportURL");
    if (!address)
        return std::nullopt;
    QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    // The trailing slash goes first, so that the last component is a name and not the nothing
    // after the slash: "/a/b/" becomes "/a/b", then "/a/".
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Without a slash lastIndexOf gives -1, the length becomes 0 and the path falls back to "/".
    path = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    url.setPath(path.isEmpty() ? QStringLiteral("/") : path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace tandrel
