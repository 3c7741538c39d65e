#include "DeviceBridge/Model/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace tandrel {

QString AppInfo::path()
{
    const QString named = qEnvironmentVariable("TANDREL_INFO");
    if (!named.isEmpty())
        return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(fileName));
}

AppInfo AppInfo::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        const JSONValue info = JSONValue::parse(QByteArrayView(file.readAll()));
        if (const JSONObject* members = info.object())
            return AppInfo(*members);
    } catch (const DecodingError&) {
        // Not JSON: read as an empty list, as a missing file is.
    }
    return {};
}

std::optional<QString> AppInfo::text(const char* key) const
{
    const auto found = m_members.find(QString::fromLatin1(key));
    if (found == m_members.end())
        return std::nullopt;
    return found->second.stringValue();
}

QString AppInfo::nonEmptyText(const char* key) const
{
    return text(key).value_or(QString());
}

QString AppInfo::displayName() const
{
    if (auto name = text("CFBundleDisplayName"))
        return *name;
    if (auto name = text("CFBundleName"))
        return *name;
    return QStringLiteral("App");
}

QString AppInfo::identifier() const
{
    const QString identifier = nonEmptyText("CFBundleIdentifier");
    return identifier.isEmpty() ? QStringLiteral("mac") : identifier;
}

std::optional<QString> AppInfo::version() const
{
    const QString shortVersion = nonEmptyText("CFBundleShortVersionString");
    if (shortVersion.isEmpty())
        return std::nullopt;
    const QString build = nonEmptyText("CFBundleVersion");
    if (build.isEmpty())
        return shortVersion;
    return shortVersion + QStringLiteral(" (") + build + QLatin1Char(')');
}

std::optional<QUrl> AppInfo::supportBaseURL() const
{
    const auto address = text("BridgeSupportURL");
    if (!address)
        return std::nullopt;
    QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    url.setPath(path.isEmpty() ? QStringLiteral("/") : path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace tandrel
