/*
 * Builds the version text from two members of the app's information; a member that is absent, not
 * a string or empty counts as missing.
 */
#include "DeviceBridge/Cloud/AppVersion.h"

#include "DeviceBridge/Cloud/AppInfo.h"

namespace tandrel {

namespace {

QString nonEmptyText(const JSONObject& info, const char* key)
{
    const auto found = info.find(QString::fromLatin1(key));
    if (found == info.end() || !found->second.string())
        return {};
    return *found->second.string();
}

} // namespace

std::optional<QString> AppVersion::format(const JSONObject& info)
{
    const QString shortVersion = nonEmptyText(info, "CFBundleShortVersionString");
    // A build alone is not enough: with only a CFBundleVersion of "87" there is no version text.
    if (shortVersion.isEmpty())
        return std::nullopt;
    const QString build = nonEmptyText(info, "CFBundleVersion");
    if (build.isEmpty())
        return shortVersion;
    return shortVersion + QStringLiteral(" (") + build + QLatin1Char(')');
}

std::optional<QString> AppVersion::current()
{
    return format(AppInfo::current());
}

} // namespace tandrel
